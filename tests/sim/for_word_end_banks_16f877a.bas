' Word FOR loops with a constant end, tested after the increment against the end plus one: the
' low byte carrying into the high byte, an end of FFFFh (the variable wraps to 0), a loop of 512
' passes, and control variables in banks 0 to 3.
' expect ram16 N0 = 2
' expect ram16 W0 = 257
' expect ram16 N1 = 11
' expect ram16 W1 = 261
' expect ram16 N2 = 6
' expect ram16 W2 = 0
' expect ram16 N3 = 512
' expect ram16 W3 = 512
DEFINE DEVICE = 16F877A, WDT_OFF
DEFINE W0 = AUTO AS WORD
DEFINE W1 = $A0 AS WORD
DEFINE W2 = $120 AS WORD
DEFINE W3 = $1A0 AS WORD
DEFINE N0 = AUTO AS WORD
DEFINE N1 = AUTO AS WORD
DEFINE N2 = AUTO AS WORD
DEFINE N3 = AUTO AS WORD
LET N0 = 0
LET N1 = 0
LET N2 = 0
LET N3 = 0
FOR W0 = 255 TO 256
INC N0
NEXT W0
FOR W1 = 250 TO 260
INC N1
NEXT W1
FOR W2 = 65530 TO 65535
INC N2
NEXT W2
FOR W3 = 0 TO 511
INC N3
NEXT W3
