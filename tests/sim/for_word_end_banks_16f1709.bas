' FOR loops with word ends in banks 1 to 3 on the enhanced core (16F1709): the 16F877A program with its device changed.
' sim base for_word_end_banks_16f877a.bas
' sim replace "DEVICE = 16F877A" with "DEVICE = 16F1709"
' expect ram16 N0 = 2
' expect ram16 W0 = 257
' expect ram16 N1 = 11
' expect ram16 W1 = 261
' expect ram16 N2 = 6
' expect ram16 W2 = 0
' expect ram16 N3 = 512
' expect ram16 W3 = 512
