' pulsin_raw_unit_16f84.bas on a 16F877A at 20 MHz: 10000 cycles are 833.3 passes of 12.
' sim base pulsin_raw_unit_16f84.bas
' sim replace "DEVICE 16F84" with "DEVICE 16F877A"
' sim replace "XTAL 4" with "XTAL 20"
' sim xtal 20
' sim stimuli pulsin_raw_unit_16f84.bas
' expect ram16 RAW = 832..835
' expect ram16 USEC = 1995..2005
