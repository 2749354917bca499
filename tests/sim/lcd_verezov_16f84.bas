' Two characters drawn in VerEzov (a bell and an arrow up), its lines pasted unchanged: the rows
' reach the module's character generator and the two codes show them at the start of line 1.
' The expected bytes are the pictures read row by row, dot 1 = bit 4:
'   ..X.. .XXX. .XXX. .XXX. XXXXX ..... ..X.. .....  -> 04 0E 0E 0E 1F 00 04 00
'   ..X.. .XXX. X.X.X ..X.. ..X.. ..X.. ..X.. .....  -> 04 0E 15 04 04 04 04 00
' sim lcd 2x16 E=RB4 RS=RB5 D=RB0,RB1,RB2,RB3
' sim limit 4000000
' expect lcd cgram 0 = 04 0E 0E 0E 1F 00 04 00
' expect lcd cgram 1 = 04 0E 15 04 04 04 04 00
' expect lcd line 1 = "\x00\x01"
DEFINE DEVICE = 16F84, WDT_OFF
LCDINIT RB 2 16
' LCD characters (5x8) from VerEzov
VEREZOV 0 4 14 14 14 31 0 4 0
VEREZOV 1 4 14 21 4 4 4 4 0
LCDWRITE 1 1 0 1
