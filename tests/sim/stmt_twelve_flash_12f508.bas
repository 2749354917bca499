' A 12-bit flash part end to end. It only reaches its end when the start-up code takes the
' power-on path (TO and PD set, see README.md); then LET, FOR, IF and nested GOSUB.
DEFINE DEVICE = 12F508, WDT_OFF
DEFINE II = AUTO
DEFINE SUM = AUTO
DEFINE WS = AUTO AS WORD
DEFINE DN = AUTO
DEFINE G1 = AUTO
DEFINE G2 = AUTO
DEFINE BR = AUTO
DEFINE BIG = AUTO
LET SUM = 0
FOR II = 1 TO 10
LET SUM = SUM + II
NEXT II
LET WS = 300
LET WS = WS + SUM
LET DN = 20
FOR II = 1 TO 5
DEC DN
NEXT II
LET G1 = 0
LET G2 = 0
GOSUB OUTER
GOSUB INNER
IF SUM = 55 THEN BR = 1 ELSE BR = 2
LET BIG = 0
IF WS > 354 THEN BIG = 1
IF WS > 355 THEN BIG = 2
GOTO DONE
OUTER:
INC G1
GOSUB INNER
INC G1
RETURN
INNER:
LET G2 = G2 + 10
RETURN
DONE:
' expect ram SUM = 55
' expect ram16 WS = 355
' expect ram DN = 15
' expect ram G1 = 2
' expect ram G2 = 20
' expect ram BR = 1
' expect ram BIG = 1
' expect ram II = 6
