' The 16F84 program of stmt_nested_for_16f84.bas on an 18F452 (end label FINISH: DONE is a bit of ADCON0).
' Nested FOR loops whose ends are expressions: the inner loop's end must not replace the outer
' loop's, for byte and word control variables alike.
DEFINE DEVICE = 18F452, WDT_OFF
DEFINE NO = AUTO
DEFINE NI = AUTO
DEFINE OI = AUTO
DEFINE IJ = AUTO
DEFINE CNT = AUTO
DEFINE OUTER = AUTO
DEFINE WI = AUTO AS WORD
DEFINE WJ = AUTO AS WORD
DEFINE WN = AUTO AS WORD
DEFINE WCNT = AUTO AS WORD
LET NO = 2
LET NI = 6
LET CNT = 0
LET OUTER = 0
FOR OI = 1 TO NO + 1 + 0
INC OUTER
FOR IJ = 1 TO NI - 1 + 0
INC CNT
NEXT IJ
NEXT OI
LET WN = 300
LET WCNT = 0
FOR WI = 1 TO NO * 2
FOR WJ = 1 TO WN + 0
INC WCNT
NEXT WJ
NEXT WI
FINISH:
' expect ram OUTER = 3
' expect ram CNT = 15
' expect ram OI = 4
' expect ram16 WCNT = 1200
' expect ram16 WI = 5
