' The LCD-sharing scan on a 12-bit core (16C54): the direction goes through tris and its shadow,
' the rows and the untouched enable line are the same as on the 16F84.
' sim base inkey_lcd_shared_16f84.bas
' sim replace "DEVICE = 16F84" with "DEVICE = 16C54"
' sim lcd 2x16 E=RB4 RS=RB5 D=RB0,RB1,RB2,RB3
' sim pullup RB0 RB1 RB2 RB3
' sim key RB7 RB0 from P1 until P2
' sim key RB7 RB1 from P2 until P3
' sim key RB7 RB2 from P3 until P4
' sim key RB7 RB3 from P4 until P5
' sim key RB6 RB0 from P5 until P6
' sim key RB6 RB1 from P6 until P7
' sim key RB6 RB2 from P7 until P8
' sim key RB6 RB3 from P8 until P9
' sim key RB5 RB0 from P9 until P10
' sim key RB5 RB1 from P10 until P11
' sim key RB5 RB2 from P11 until P12
' sim key RB5 RB3 from P12 until P13
' sim stop DONE
' sim limit 4000000
' expect ram NOKEY = 200
' expect ram GOOD = 12
' expect ram KV = 36
' expect lcd line 1 = "KEYS  12"
' expect lcd line 2 = "LAST  36"
