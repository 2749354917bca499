' The loops of for_constant_end_16f877a.bas placed from 0A00h on (page 1).
' sim base for_constant_end_16f877a.bas
' sim replace "LET N0 = 0" with "GOTO FARS\nASM\n ORG 0A00h\nENDASM\nFARS: LET N0 = 0"
' expect ram N0 = 1
' expect ram NFF = 6
' expect ram V8W = 0
' expect ram NW = 6
' expect ram16 VW = 0
' expect ram16 NSTEP = 12
' expect ram NOFF = 9
' expect ram NB1 = 4
' expect ram B1V = 5
' expect ram KEPT = 77
