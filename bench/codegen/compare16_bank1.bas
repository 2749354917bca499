' The LED counter of compare16.bas with every variable in bank 1 (A0h on): each operand
' needs the bank selection.
' expect ram NA = 33
' expect ram NB = 187
' expect ram NC = 1
' expect ram ND = 231
DEFINE DEVICE = 16F877A, WDT_OFF
DEFINE WI = $A0 AS WORD
DEFINE WL = $A2 AS WORD
DEFINE WM = $A4 AS WORD
DEFINE NA = $A6
DEFINE NB = $A7
DEFINE NC = $A8
DEFINE ND = $A9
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
