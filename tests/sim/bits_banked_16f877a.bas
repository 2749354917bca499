' Shifts and rotations of words and double words in banks 1 to 3 of a 16F877A, from code on
' page 1 (the statements stand above 800h and call $$D2BN on page 0): the walk reaches bank 3
' with both IRP and fsr,7 set and bank 2 with IRP alone, and leaves IRP clear behind it.
' expect ram16 W3 = 0x0003
' expect ram16 W2 = 0xC000
' expect ram16 W1 = 0x0100
' expect ram D2 = 0x00
' expect ram D2+1 = 0x00
' expect ram D2+2 = 0x00
' expect ram D2+3 = 0x01
' expect ram CD2 = 0
' expect ram DR = 0x00
' expect ram DR+3 = 0x80
' expect ram DL = 0x03
' expect ram DL+3 = 0x00
' expect ram DS = 0x00
' expect ram DS+1 = 0x80
' expect ram DS+2 = 0x00
' expect ram CDS = 1
' expect ram B1 = 0x2C
' expect ram B3 = 0x02
' expect ram16 WP3 = 0x0255
' expect ram IRPOFF = 0
DEFINE DEVICE = 16F877A, WDT_OFF
DEFINE ARITH32 = AUTO
DEFINE W3 = $190 AS WORD
DEFINE W2 = $120 AS WORD
DEFINE W1 = $A0 AS WORD
DEFINE D2 = $124 AS DWORD
DEFINE DR = $1A0 AS DWORD
DEFINE DL = $A4 AS DWORD
DEFINE DS = $1A4 AS DWORD
DEFINE B1 = $A8
DEFINE B3 = $1A8
DEFINE WP3 = $1AA AS WORD
DEFINE CD2 = AUTO
DEFINE CDS = AUTO
DEFINE BN = AUTO
DEFINE IRPOFF = AUTO
GOTO HIGHPAGE
ASM
 ORG 0A00h
ENDASM
HIGHPAGE: LET W3 = $8001
ROTL W3
LET W2 = $8001
ROTR W2
LET W1 = $80
SHL W1
LET D2 = 8388608
SHL D2
LET CD2 = STATUS AND 1
LET DR = 1
ROTR DR
LET DL = 2147483649
ROTL DL
LET DS = 65537
SHR DS
LET CDS = STATUS AND 1
LET B1 = $C2
SWAP B1
LET BN = 1
BITPOS B3 BN
LET WP3 = $AA55
LET BN = 9
BITPOS WP3 BN
LET IRPOFF = STATUS AND $80
