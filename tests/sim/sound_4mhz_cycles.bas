' The SOUND tones of sound_4mhz.bas timed by gpsim's cycle counter, without the interactive run
' (which reads periods a little short): 250 periods of 5 kHz are 50000 cycles, 50 periods of
' 1 kHz 50000, each plus the call.
' sim base sound_4mhz.bas
' sim replace "SOUND RB,2,1000,50\nSOUND RB,3" with "T2: SOUND RB,2,1000,50\nE2: SOUND RB,3"
' sim replace "SOUND RB,5,5000,50\nWAIT 1" with "T5: SOUND RB,5,5000,50\nE5: WAIT 1"
' expect cycles T2 E2 = 50000..50040
' expect cycles T5 E5 = 50000..50040
