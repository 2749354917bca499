' The page-1 program of int_edges_far_16f877a.bas with a save area (SAVE, in bank 0): interrupts
' stay on in the main program and every result is still right.
' sim base int_edges_16f84.bas
' sim replace "16F84," with "16F877A,"
' sim replace "DEFINE CNT = AUTO" with "DEFINE CNT = AUTO\nDEFINE WRONG = AUTO"
' sim replace "INTERRUPT ISR, LH\n" with "INTERRUPT ISR, LH, STACK = SAVE\nLET WRONG = 0\nGOTO MAIN\nCATCH: INC WRONG\nGOTO DONE\nASM\n ORG 0800h\nENDASM\nMAIN:\n"
' sim square RB0 500Hz from START count 40
' expect ram EDGES = 40
' expect ram HIGHS = 40
' expect ram16 IW = 12000
' expect ram16 W1 = 64251
' expect ram16 W2 = 8928
' expect ram D1 = 5Bh
' expect ram D1+3 = 01h
' expect ram WRONG = 0
