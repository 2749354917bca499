' A program whose IF sits across the end of page 0 of a 12F509: the jnc of its comparison began at
' 1FFh and its goto lay at 200h, but the pager selected page 1 only behind it, so the jump went to
' page 0 and the program never ended. Found and shrunk by tools/progfuzz; the expectations are
' its reference model's.
' expect ram AR0 = 117
' expect ram AR0+1 = 0
' expect ram AR0+2 = 0
' expect ram AR0+3 = 0
' expect ram AR0+4 = 0
' expect ram AR0+5 = 236
' expect ram AR0+6 = 53
' expect ram AR0+7 = 90
' expect ram16 VW0 = 75
' expect ram PIX = 3
' expect ram PC1 = 75
' expect ram PC2 = 253
' expect ram PE1 = 20
' expect ram VB0 = 75
' expect ram VB1 = 8
' expect ram XB0 = 150
' expect ram XB1 = 73
DEFINE DEVICE = 12F509, WDT_OFF
DEFINE AR0 = AUTO (8)
DEFINE VW0 = AUTO AS WORD
DEFINE PIX = AUTO
DEFINE PC1 = AUTO
DEFINE PC2 = AUTO
DEFINE PE1 = AUTO
DEFINE VB0 = AUTO
DEFINE VB1 = AUTO
DEFINE XB0 = $3F
DEFINE XB1 = $3D
ERR 0
LET VW0 = 28022
LET PIX = 144
LET PC1 = 75
LET PC2 = 253
LET PE1 = 20
LET VB0 = 138
LET VB1 = 69
LET XB0 = 76
LET XB1 = 245
LET AR0(0) = 172, 72, 179, 241, 206, 236, 53, 90
BINTOBCD PC1 AR0
IF PC2.6 = 1 THEN VB1 = XB1 XOR %0 XOR PIX - %11111111 ELSE LET VB1 = VB1 + XB0
IF XB1 = VW0 THEN LET VB1 = VW0 OR PC2
LET XB0 = VW0 - PC1 / PC2
LET XB0 = PC1 * VW0
ERR VB0
IF VB1 < PE1 THEN XB1 = VB1 AND VB0 + VB1
LET PIX = 3
LET AR0(PIX) = PC1
LET XB1 = PE1
LET XB1 = PC1 OR 4
LET XB0 = AR0(5)
LET XB1 = PC1 AND XB1 AND 217
IF VB1 >= PIX THEN LET XB0 = 13
LET VW0 = VB0 OR PIX
LET VB0 = PC1 MOD 65534
LET XB0 = PC1 + VB0
IF PE1 OR VB1 AND VB0 <= $FF THEN LET VW0 = PC1 OR $0
BITPOS VB1 PIX
BINTOBCD VW0 AR0
GOTO PF_END
PF_END:
