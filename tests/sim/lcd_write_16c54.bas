' LCD output on a 12-bit core (16C54, 4 MHz): the LCD pins become outputs through the TRIS shadow
' and tris, the routines are reached through their jump stubs and call nothing themselves. A
' user-defined character, a byte in decimal and hexadecimal, a position from a variable column.
' sim lcd 2x16 E=RB4 RS=RB5 D=RB0,RB1,RB2,RB3
' sim limit 4000000
' expect lcd line 1 = "12 Ab \x01 255"
' expect lcd line 2 = "    FF"
DEFINE DEVICE = 16C54, WDT_OFF
DEFINE XB = AUTO
DEFINE CL = AUTO
LCDINIT RB 2 16
VEREZOV 1 4 4 4 4 4 4 4 0
LCDWRITE 1 1 "12 Ab " 1 " "
LET XB = 255
LCDWRITE 0 0 XB
LET CL = 5
LCDWRITE 2 CL XB$
