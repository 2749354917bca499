' Word comparisons written inline in a program that never reads ERR (no flag update): every
' operator against constants and variables, a constant on the left, high bytes equal and not,
' over a loop of 1000; the counts wrap at 256.
' expect ram NA = 33
' expect ram NB = 187
' expect ram NC = 1
' expect ram ND = 231
' expect ram NE = 233
' expect ram NF = 44
' expect ram NG = 43
DEFINE DEVICE = 16F84, WDT_OFF
DEFINE WI = AUTO AS WORD
DEFINE WL = AUTO AS WORD
DEFINE WM = AUTO AS WORD
DEFINE NA = AUTO
DEFINE NB = AUTO
DEFINE NC = AUTO
DEFINE ND = AUTO
DEFINE NE = AUTO
DEFINE NF = AUTO
DEFINE NG = AUTO
LET WL = 700
LET WM = 999
LET NA = 0
LET NB = 0
LET NC = 0
LET ND = 0
LET NE = 0
LET NF = 0
LET NG = 0
FOR WI = 1 TO 1000
IF WI >= 200 THEN INC NA
IF WI < WL THEN INC NB
IF WI = 500 THEN INC NC
IF WI <> WM THEN INC ND
IF WI > 255 THEN INC NE
IF WI <= 300 THEN INC NF
IF 300 > WI THEN INC NG
NEXT WI
