' With a save area the main program runs with interrupts on: the routine interrupts the runtime
' routines anywhere, and $$STACKU / INTEND keep their registers, so every result stays right.
' sim base int_edges_16f84.bas
' sim replace "INTERRUPT ISR, LH" with "INTERRUPT ISR, LH, STACK = SAVE"
' sim square RB0 500Hz from START count 40
' expect ram EDGES = 40
' expect ram HIGHS = 40
' expect ram16 IW = 12000
' expect ram16 W1 = 64251
' expect ram16 W2 = 8928
' expect ram D1 = 5Bh
' expect ram D1+1 = 08h
' expect ram D1+2 = 0Bh
' expect ram D1+3 = 01h
