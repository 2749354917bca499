' INC and DEC of a word at an explicit address whose offset in its bank is below 80h (0215h):
' "decf 21,1" took the 1 for the destination and reached the access bank's 15h, so the word kept
' its value; the emitter now writes the destination (decf 21,F,1). Found by tools/progfuzz.
' expect ram16 XW3 = 6266
' expect ram16 XW4 = 256
' expect ram VB7 = 122
DEFINE DEVICE = 18F452, WDT_OFF
DEFINE VB7 = AUTO
DEFINE XW3 = $215 AS WORD
DEFINE XW4 = $2FE AS WORD
LET XW3 = 6267
LET XW4 = 255
IF XW3 13 = 1 THEN LET XW3 = 0 ELSE DEC XW3
INC XW4
PEEK VB7 533
