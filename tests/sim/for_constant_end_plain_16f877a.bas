' The loops of for_constant_end_16f877a.bas under $PLAINCODE (the end loaded into ARG4 on every
' pass): the same counts, and ARG4 ends holding the last loop's end.
' sim base for_constant_end_16f877a.bas
' sim replace "DEFINE DEVICE = 16F877A, WDT_OFF" with "DEFINE DEVICE = 16F877A, WDT_OFF\n$PLAINCODE"
' expect ram N0 = 1
' expect ram NFF = 6
' expect ram V8W = 0
' expect ram NW = 6
' expect ram16 VW = 0
' expect ram16 NSTEP = 12
' expect ram NOFF = 9
' expect ram NB1 = 4
' expect ram B1V = 5
' expect ram KEPT = 3
