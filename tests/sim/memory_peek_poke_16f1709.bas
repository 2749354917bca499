' PEEK and POKE through FSR in every bank on the enhanced core (16F1709): the 16F877A program with its device changed.
' sim base memory_peek_poke_16f877a.bas
' sim replace "DEVICE = 16F877A" with "DEVICE = 16F1709"
' expect ram L2C = 0x33
' expect ram 0x15C = 5
' expect ram 0xA0 = 0x77
' expect ram 0x1A1 = 0x99
' expect ram GOT0 = 0x42
' expect ram GOT1 = 0x77
' expect ram GOT3 = 0x99
' expect ram GOTV = 0x5A
' expect ram GOTP = 0x5A
' expect ram PTR = 0x5E
' expect ram PTRB = 0x21
' expect ram16 R1 = 0xE1E9
' expect ram16 R2 = 0x35EE
' expect ram16 R3 = 0x40D6
' expect ram STUCK = 0
' expect ram BSTUCK = 0
' expect ram IRPOFF = 0
' sim limit 4000000
