' The program of int_edges_16f84.bas on a 16F877A with the main program and the interrupt
' routine on page 1 (from 0800h): the entry clears PCLATH, $$INTER reaches the routine with page
' bits, and INTEND gives the main program its PCLATH back, so its jumps stay on page 1 and its
' calls of the runtime routines on page 0 come back. A jump that lost its page bits lands at
' CATCH.
' sim base int_edges_16f84.bas
' sim replace "16F84," with "16F877A,"
' sim replace "DEFINE CNT = AUTO" with "DEFINE CNT = AUTO\nDEFINE WRONG = AUTO"
' sim replace "INTERRUPT ISR, LH\n" with "INTERRUPT ISR, LH\nLET WRONG = 0\nGOTO MAIN\nCATCH: INC WRONG\nGOTO DONE\nASM\n ORG 0800h\nENDASM\nMAIN:\n"
' sim square RB0 500Hz from START count 40
' expect ram EDGES = 40
' expect ram HIGHS = 40
' expect ram16 IW = 12000
' expect ram16 W1 = 64251
' expect ram16 W2 = 8928
' expect ram D1 = 5Bh
' expect ram D1+3 = 01h
' expect ram WRONG = 0
