' pulsin_raw_unit_16f84.bas on a multi-page part (16F877A, 4 MHz): passes of 12 cycles,
' 2000 us are 166.7 of them.
' sim base pulsin_raw_unit_16f84.bas
' sim replace "DEVICE 16F84" with "DEVICE 16F877A"
' sim stimuli pulsin_raw_unit_16f84.bas
' expect ram16 RAW = 166..168
' expect ram16 USEC = 1990..2010
