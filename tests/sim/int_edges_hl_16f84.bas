' The falling edge selected (HL): the same 40 edges are counted, each with the pin already low.
' sim base int_edges_16f84.bas
' sim replace "INTERRUPT ISR, LH" with "INTERRUPT ISR, HL"
' sim square RB0 500Hz from START count 40
' expect ram EDGES = 40
' expect ram HIGHS = 0
' expect ram16 IW = 12000
' expect ram16 W1 = 64251
' expect ram16 W2 = 8928
' expect ram D1 = 5Bh
' expect ram D1+3 = 01h
