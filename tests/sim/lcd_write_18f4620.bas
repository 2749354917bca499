' The LCD program on an 18F4620 (port D, 4-bit bus, 4 MHz).
' sim base lcd_write_16f84.bas
' sim replace "DEFINE DEVICE = 16F84" with "DEFINE DEVICE = 18F4620"
' sim replace "LCDINIT RB 2 16" with "LCDINIT RD 2 16"
' sim limit 4000000
' sim lcd 2x16 E=RD4 RS=RD5 D=RD0,RD1,RD2,RD3
' expect lcd line 1 = "N= 123.4   7 Ok"
' expect lcd line 2 = "04D2 00000111  Z"
