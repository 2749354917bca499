' LOCATE to each line of a 4x20 module (16F84, 4 MHz, 4-bit bus on RB), last line first, to
' its last and first columns and from a variable line; LCDWRITE 0 0 writes at the cursor.
' sim lcd 4x20 E=RB4 RS=RB5 D=RB0,RB1,RB2,RB3
' sim limit 4000000
' expect lcd line 1 = "A                  a"
' expect lcd line 2 = "         B"
' expect lcd line 3 = "C"
' expect lcd line 4 = "                   D"
DEFINE DEVICE = 16F84, WDT_OFF
DEFINE LN = AUTO
LCDINIT RB 4 20
LOCATE 4 20
LCDWRITE 0 0 "D"
LOCATE 3 1
LCDWRITE 0 0 "C"
LET LN = 2
LOCATE LN 10
LCDWRITE 0 0 "B"
LOCATE 1 20
LCDWRITE 0 0 "a"
LOCATE 1 1
LCDWRITE 0 0 "A"
