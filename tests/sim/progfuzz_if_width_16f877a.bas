' The statement after THEN is one of its own: the 32-bit comparison before it made the word
' expression behind THEN run at 32 bits (55372 instead of 0, as the same LET gives alone).
' Found by tools/progfuzz.
' expect ram16 VW1 = 0
DEFINE DEVICE = 16F877A, WDT_OFF
DEFINE ARITH32 = AUTO
DEFINE VB2 = AUTO
DEFINE VW0 = AUTO AS WORD
DEFINE VW1 = AUTO AS WORD
DEFINE XD0 = $162 AS DWORD
DEFINE XW3 = $198 AS WORD
LET VB2 = 255
LET VW0 = 59198
LET XD0 = 1724455103
LET XW3 = 55373
LET VW1 = 0
IF VB2 <> XD0 THEN LET VW1 = XW3 * VW0 XOR 7 / VW0
