' pulsin_raw_unit_16f84.bas on an 18F452 at 4 MHz: passes of 12 cycles, 166.7 in 2000 us.
' sim base pulsin_raw_unit_16f84.bas
' sim replace "DEVICE 16F84" with "DEVICE 18F452"
' sim stimuli pulsin_raw_unit_16f84.bas
' expect ram16 RAW = 166..168
' expect ram16 USEC = 1990..2010
