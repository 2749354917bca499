' The program of int_trimmed_16f84.bas on a 16F877A.
' sim base int_trimmed_16f84.bas
' sim replace "16F84," with "16F877A,"
' sim square RB0 500Hz from START count 30
' expect ram EDGES = 30
' expect ram16 SUMM = 23
' expect ram16 ISUM = 58996
' expect ram16 IW = 9000
