' LOOKUP tables and the 16-bit arithmetic routines filled the first 256 words of page 0, and the
' GOSUB stub table behind them began at 103h, out of reach of a 12-bit CALL: the assembler refused
' the accepted program. Found and shrunk by tools/progfuzz; the expectations are its reference
' model's.
' expect ram AR0 = 48
' expect ram AR0+1 = 52
' expect ram AR0+2 = 32
' expect ram16 VW0 = 8962
' expect ram PIX = 2
' expect ram PC1 = 46
' expect ram PC2 = 128
' expect ram PE1 = 40
' expect ram VB0 = 8
' expect ram VB1 = 3
' expect ram XB0 = 0
' expect ram XB1 = 210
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
DEFINE XB1 = $3E
ERR 0
LET VW0 = 55582
LET PC1 = 208
LET PC2 = 128
LET PE1 = 40
LET VB0 = 34
LET XB1 = 18
LET PIX = 74
LOOKDN XB1 PIX XB1 PE1 PE1 %1001010 PC1 %1000
LET VW0 = VW0 + 19008 XOR $4
LET AR0(0) = PE1, PC2, PC2
CONASC PE1 AR0
LET XB0 = PC2 + $0 XOR 254
GOSUB SB1
LET PIX = 1
BITPOS VW0 PIX
IF VB0 <= PC1 THEN VB0 = VW0 + PE1 * PIX - VB0 ELSE XB0 = PC2 / 53986
LET XB0 = PC1 XOR PE1 OR PC1 + VB0
IF PIX > VB0 THEN VW0 = PIX / VB1 - 65534 ELSE LET VB1 = XB1 OR VB0 XOR PE1
LET PIX = 2
LOOKUP VB0 PIX 255 255
FOR PC1 = 94 TO PE1 + 5
LOOKDN VB1 255 VB1 VB1 PC2 %11111111
NEXT PC1
LOOKUP XB1 PIX 255 10 %11010010 1
IF XB0.0 = 1 THEN VW0 = XB1 AND VB0 MOD PIX
ON PIX GOSUB SB1 SB2 SB2
GOTO PF_END
SB1:
RETURN
SB2:
RETURN
PF_END:
