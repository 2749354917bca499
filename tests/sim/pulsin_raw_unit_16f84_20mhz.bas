' pulsin_raw_unit_16f84.bas at 20 MHz: 2000 us are 10000 cycles, 909.1 passes of 11.
' sim base pulsin_raw_unit_16f84.bas
' sim replace "XTAL 4" with "XTAL 20"
' sim xtal 20
' sim stimuli pulsin_raw_unit_16f84.bas
' expect ram16 RAW = 908..910
' expect ram16 USEC = 1995..2005
