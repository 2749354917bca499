' PEEK and POKE by constant address over the whole data memory of an 18F452: banks 2, 3 and 5
' through FSR0H, and the special registers: POKE makes RD0..3 outputs (TRISD at F95h) and drives
' them through LATD (F8Ch); PEEK reads PORTC (F82h) and TRISD back.
' sim drive RC0 = 1
' sim drive RC1 = 0
' sim drive RC2 = 1
' sim drive RC3 = 1
' sim drive RC4 = 0
' sim drive RC5 = 0
' sim drive RC6 = 0
' sim drive RC7 = 1
' expect ram 0x234 = 0x11
' expect ram 0x3E8 = 0x22
' expect ram 0x5FF = 0x33
' expect ram G2 = 0x11
' expect ram G3 = 0x22
' expect ram G5 = 0x33
' expect ram GPORT = 0x8D
' expect ram GTRIS = 0xF0
' expect pin RD0 = 1
' expect pin RD1 = 0
' expect pin RD2 = 1
' expect pin RD3 = 0
DEFINE DEVICE = 18F452, WDT_OFF
DEFINE G2 = AUTO
DEFINE G3 = AUTO
DEFINE G5 = AUTO
DEFINE GPORT = AUTO
DEFINE GTRIS = AUTO
POKE 564 $11
POKE 1000 $22
POKE 1535 $33
PEEK G2 564
PEEK G3 1000
PEEK G5 1535
POKE 3989 $F0
POKE 3980 5
PEEK GPORT 3970
PEEK GTRIS 3989
