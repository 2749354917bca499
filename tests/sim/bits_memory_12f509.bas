' Bit, shift and memory statements on a 12-bit core whose FSR also picks the bank of direct
' accesses: a word in bank 1 (32h) walked through FSR with bit 5 set, PEEK and POKE of bank 1
' by address, RANDOM through its jump stub; every variable of bank 0 stays reachable after.
' expect ram WB1 = 0x03
' expect ram WB1+1 = 0x00
' expect ram BB1 = 0x80
' expect ram V0 = 0xC3
' expect ram 0x3A = 0x66
' expect ram GOT = 0x66
' expect ram GOTB = 0x80
' expect ram AFTER = 0x11
' expect ram BPV = 0x10
' expect ram RND1 = 0xE9
' expect ram FSRBITS = 0
DEFINE DEVICE = 12F509, WDT_OFF
DEFINE WB1 = 50 AS WORD
DEFINE BB1 = 52
DEFINE V0 = 16
DEFINE GOT = 17
DEFINE GOTB = 18
DEFINE AFTER = 19
DEFINE BPV = 20
DEFINE BN = 21
DEFINE RS = 22 AS WORD
DEFINE RND1 = 24
DEFINE FSRBITS = 25
LET WB1 = $8001
ROTL WB1
LET BB1 = 1
ROTR8 BB1
LET V0 = $3C
SWAP V0
POKE 58 $66
PEEK GOT 58
PEEK GOTB 52
LET AFTER = $11
LET BN = 4
BITPOS BPV BN
LET RS = $1234
ASM
 bcf status,0
ENDASM
RANDOM RS
LET RND1 = RS
LET FSRBITS = FSR AND $20
