' The program of int_trimmed_16f84.bas on an 18F452 (INT0 on RB0, the same INTCON bits), without
' a save area: each statement of the main program holds interrupts off.
' sim base int_trimmed_16f84.bas
' sim replace "16F84," with "18F452,"
' sim replace "ISR, LH, STACK = SAVE" with "ISR, LH"
' sim square RB0 500Hz from START count 30
' expect ram EDGES = 30
' expect ram16 SUMM = 23
' expect ram16 ISUM = 58996
' expect ram16 IW = 9000
