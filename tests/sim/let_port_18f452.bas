' LET on the ports of an 18F452: a port written by LET goes to its latch (LATD at F8Ch), DEC steps
' that latch, and a port read by LET gives the levels of its pins (PORTC at F82h).
' sim drive RC0 = 0
' sim drive RC1 = 1
' sim drive RC2 = 0
' sim drive RC3 = 1
' sim drive RC4 = 1
' sim drive RC5 = 0
' sim drive RC6 = 1
' sim drive RC7 = 0
' expect ram GOT = 0x5A
' expect pin RD0 = 0
' expect pin RD1 = 1
' expect pin RD6 = 1
' expect pin RD7 = 1
DEFINE DEVICE 18F452, WDT_OFF
DEFINE GOT = AUTO
TRIS RD,0
LET RD = 255
DEC RD
LET GOT = RC
