' The example examples/pulse_tone.bas itself: a 1.5 ms pulse fed on RB0 is measured, the beep
' is 1 kHz for 100 ms (100 periods), and the echo on RB2 is 1.5 ms long again.
' sim base ../../examples/pulse_tone.bas
' sim pulse RB0 = 1 at MEASURE + 300us width 1500us
' expect ram16 WIDTH = 1490..1510
' expect frequency RB1 = 1kHz ~0.5%
' expect edges RB1 = 200
' expect pulse RB2 1 from ECHO = 1500us ~3%
