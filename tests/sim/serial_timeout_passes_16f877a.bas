' serial_timeout_passes_16f84.bas on a 16F877A at 4 MHz.
' sim base serial_timeout_passes_16f84.bas
' sim replace "DEVICE 16F84" with "DEVICE 16F877A"
' expect cycles T1 E1 = 33
' expect cycles T2 E2 = 2233
' expect cycles T3 E3 = 1122
' expect ram BLATE = 7
' expect ram FLAGS = 8
