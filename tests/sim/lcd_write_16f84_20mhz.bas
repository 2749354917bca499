' The same program at 20 MHz: the waits and the routines' delay grow with the crystal, so no
' byte reaches the module before it is ready.
' sim base lcd_write_16f84.bas
' sim replace "LCDINIT RB 2 16" with "XTAL 20\nLCDINIT RB 2 16"
' sim xtal 20
' sim limit 8000000
' sim lcd 2x16 E=RB4 RS=RB5 D=RB0,RB1,RB2,RB3
' expect lcd line 1 = "N= 123.4   7 Ok"
' expect lcd line 2 = "04D2 00000111  Z"
