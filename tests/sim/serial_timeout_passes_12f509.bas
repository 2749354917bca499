' serial_timeout_passes_16f84.bas on a 12-bit core (12F509, 4 MHz), entered through the jump stub.
' sim base serial_timeout_passes_16f84.bas
' sim replace "DEVICE 16F84" with "DEVICE 12F509"
' expect cycles T1 E1 = 35
' expect cycles T2 E2 = 2235
' expect cycles T3 E3 = 1124
' expect ram BLATE = 7
' expect ram FLAGS = 8
