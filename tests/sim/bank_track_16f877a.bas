' Statements one after another on variables at the same offset in banks 0 to 3: each statement
' starts in whatever bank the one before left selected, also where paths from different banks meet
' (the loop's return to its head, the two branches of an IF, a subroutine called from two places).
' A write in the wrong bank lands on the neighbour at the same offset.
' expect ram X0 = 7
' expect ram X1 = 18
' expect ram X2 = 6
' expect ram X3 = 12
' expect ram16 W0 = 0
' expect ram16 W1 = 265
' expect ram16 W2 = 36
' expect ram16 W3 = 547
DEFINE DEVICE = 16F877A, WDT_OFF
DEFINE X0 = $30
DEFINE X1 = $B0
DEFINE X2 = $130
DEFINE X3 = $1B0
DEFINE W0 = $32 AS WORD
DEFINE W1 = $B2 AS WORD
DEFINE W2 = $132 AS WORD
DEFINE W3 = $1B2 AS WORD
DEFINE KC = $34
LET X1 = 2
LET X2 = 3
LET X3 = 4
LET X0 = 1
LET W0 = 65535
LET W1 = 255
LET W2 = 0
LET W3 = 511
FOR KC = 1 TO 10
INC X1
IF KC < 4 THEN INC X2 ELSE INC X3
IF KC < 7 THEN INC X1 ELSE INC X0
LET W1 = W1 + 1
NEXT KC
LET X3 = X3 + 1
GOSUB ADDUP
LET W0 = W0 + 1
GOSUB ADDUP
LET W3 = W3 + W2
GOTO DONE
ADDUP: LET W2 = W2 + X1
INC X0
RETURN
DONE:
