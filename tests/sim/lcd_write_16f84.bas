' LCDINIT and LCDWRITE on a 16F84 at 4 MHz, 2x16 module on a 4-bit bus (D4-D7 on RB0-RB3, E on
' RB4, RS on RB5): a text, a word with one decimal, a byte at its field width, hexadecimal and
' base 2, and a position from variables. The model fails any byte sent before the module is ready.
' sim lcd 2x16 E=RB4 RS=RB5 D=RB0,RB1,RB2,RB3
' sim limit 4000000
' expect lcd line 1 = "N= 123.4   7 Ok"
' expect lcd line 2 = "04D2 00000111  Z"
DEFINE DEVICE = 16F84, WDT_OFF
DEFINE XB = AUTO
DEFINE WW = AUTO AS WORD
DEFINE LN = AUTO
DEFINE CL = AUTO
LCDINIT RB 2 16
LET WW = 1234
LET XB = 7
LCDWRITE 1 1 "N=" WW:1 " " XB
LCDWRITE 0 0 " Ok"
LCDWRITE 2 1 WW$ " " XB%
LET LN = 2
LET CL = 16
LCDWRITE LN CL "Z"
