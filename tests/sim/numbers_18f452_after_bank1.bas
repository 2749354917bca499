' Digits into bank 0 of an 18F452 right after a shift, a PEEK or a POKE in bank 1 has left
' FSR0H at 1: the conversions (and LCD number output, which shares their routine) set it again.
DEFINE DEVICE = 18F452, WDT_OFF
DEFINE B209 = AUTO
DEFINE WBIG = AUTO AS WORD
DEFINE W12K = AUTO AS WORD
DEFINE GOT = AUTO
DEFINE BCDA = AUTO (5)
DEFINE DEZ = AUTO (3)
DEFINE ASC = AUTO (5)
DEFINE SH = $1C0 AS WORD
LET B209 = 209
LET WBIG = 40321
LET W12K = 12345
LET SH = 1
SHL SH
BINTOBCD W12K BCDA
SHL SH
CONDEZ B209 DEZ
PEEK GOT $1C0
CONASC WBIG ASC
' expect ram16 0x1C0 = 4
' expect ram GOT = 4
' expect ram BCDA = 45h
' expect ram BCDA+1 = 23h
' expect ram BCDA+2 = 01h
' expect ram DEZ = 9
' expect ram DEZ+1 = 0
' expect ram DEZ+2 = 2
' expect ram ASC = 31h
' expect ram ASC+1 = 32h
' expect ram ASC+2 = 33h
' expect ram ASC+3 = 30h
' expect ram ASC+4 = 34h
