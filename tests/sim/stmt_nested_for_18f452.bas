' The 16F84 program of stmt_nested_for_16f84.bas on an 18F452 (end label FINISH: DONE is a bit of ADCON0).
' sim base stmt_nested_for_16f84.bas
' sim replace "DEFINE DEVICE = 16F84, WDT_OFF" with "DEFINE DEVICE = 18F452, WDT_OFF"
' sim replace "DONE:" with "FINISH:"
' Nested FOR loops whose ends are expressions: the inner loop's end must not replace the outer
' loop's, for byte and word control variables alike.
' expect ram OUTER = 3
' expect ram CNT = 15
' expect ram OI = 4
' expect ram16 WCNT = 1200
' expect ram16 WI = 5
