' LED counter: four word comparisons on every pass of a loop of 1000, two against constants and
' two against variables; the counts are checked at the end.
' expect ram NA = 33
' expect ram NB = 187
' expect ram NC = 1
' expect ram ND = 231
DEFINE DEVICE = 16F877A, WDT_OFF
DEFINE WI = AUTO AS WORD
DEFINE WL = AUTO AS WORD
DEFINE WM = AUTO AS WORD
DEFINE NA = AUTO
DEFINE NB = AUTO
DEFINE NC = AUTO
DEFINE ND = AUTO
BSTART: LET WL = 700
LET WM = 999
LET NA = 0
LET NB = 0
LET NC = 0
LET ND = 0
FOR WI = 1 TO 1000
IF WI >= 200 THEN INC NA
IF WI < WL THEN INC NB
IF WI = 500 THEN INC NC
IF WI <> WM THEN INC ND
NEXT WI
