' serial_timeout_passes_16f84.bas at 20 MHz: the same cycles, a fifth of the time.
' sim base serial_timeout_passes_16f84.bas
' sim replace "XTAL 4" with "XTAL 20"
' expect cycles T1 E1 = 33
' expect cycles T2 E2 = 2233
' expect cycles T3 E3 = 1122
' expect ram BLATE = 7
' expect ram FLAGS = 8
