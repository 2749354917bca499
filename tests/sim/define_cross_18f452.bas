' Variables at explicit addresses that cross a bank line of an 18F452: each byte lies in its
' own bank (the word at 1FFh has its high byte at 200h, the double word at 2FEh its upper half
' at 300h), for LET as for the routines that walk the bytes through FSR0.
DEFINE DEVICE = 18F452, WDT_OFF
DEFINE WC = $1FF AS WORD
DEFINE DX = $2FE AS DWORD
DEFINE WB = $3FF AS WORD
DEFINE WS = $4FF AS WORD
DEFINE WCOPY = AUTO AS WORD
DEFINE NB = AUTO
LET WC = $1234
SHL WC
LET WCOPY = WC
LET DX = $89ABCDEF
LET WB = $AA55
LET NB = 12
BITPOS WB NB
LET WS = $8001
SHR WS
' expect ram 0x1FF = 68h
' expect ram 0x200 = 24h
' expect ram16 WCOPY = 0x2468
' expect ram 0x2FE = 0EFh
' expect ram 0x2FF = 0CDh
' expect ram 0x300 = 0ABh
' expect ram 0x301 = 89h
' expect ram 0x3FF = 55h
' expect ram 0x400 = 10h
' expect ram 0x4FF = 0
' expect ram 0x500 = 40h
