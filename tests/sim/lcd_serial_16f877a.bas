' A serial module (LCDTYPE 3): clock, data and enable on RC0-RC2 of a 16F877A at 20 MHz, a
' shift register before the module's 8-bit bus. The column count in CNT carries writing past
' the 16th column of line 1 onto line 2; a number and a user-defined character follow.
' sim xtal 20
' sim limit 8000000
' sim lcd 2x16 E=RC2 CLK=RC0 DAT=RC1
' expect lcd line 1 = "Serial module, 8"
' expect lcd line 2 = "-bit bus 42 \x02"
DEFINE DEVICE = 16F877A, WDT_OFF
XTAL 20
DEFINE CNT = AUTO
DEFINE BV = AUTO
LCDTYPE 3 CNT
LCDINIT RC 0 2 16
LCDWRITE 1 1 "garbage"
LCDCLEAR
VEREZOV 2 4 14 31 14 4 0 0 0
LCDWRITE 1 1 "Serial module, 8-bit bus"
LET BV = 42
LCDWRITE 0 0 BV " " 2
