' BINTOBCD into AUTO arrays of bank 1 (30h..) of a 12F509, read where they are: the harness
' takes bank 1's 1*128+10h for register 30h.
' expect ram AR0 = 0x34
' expect ram AR0+1 = 0x12
' expect ram AR0+2 = 0
' expect ram AR0+3 = 0
' expect ram AR0+4 = 0
' expect ram AR0+5 = 7
' expect ram BR0 = 0x75
' expect ram BR0+1 = 0
' expect ram BR0+2 = 0
DEFINE DEVICE = 12F509, WDT_OFF
DEFINE AR0 = AUTO (6)
DEFINE BR0 = $3B
DEFINE VW0 = AUTO AS WORD
DEFINE PC1 = AUTO
LET AR0(0) = 1, 2, 3, 4, 5, 7
LET VW0 = 1234
LET PC1 = 75
BINTOBCD VW0 AR0
BINTOBCD PC1 BR0
