' The word FOR loops of for_word_end_banks_16f877a.bas on a 16F84, all in bank 0.
' sim base for_word_end_banks_16f877a.bas
' sim replace "DEFINE DEVICE = 16F877A, WDT_OFF" with "DEFINE DEVICE = 16F84, WDT_OFF"
' sim replace "DEFINE W1 = $A0 AS WORD\nDEFINE W2 = $120 AS WORD\nDEFINE W3 = $1A0 AS WORD" with "DEFINE W1 = AUTO AS WORD\nDEFINE W2 = AUTO AS WORD\nDEFINE W3 = AUTO AS WORD"
' expect ram16 N0 = 2
' expect ram16 W0 = 257
' expect ram16 N1 = 11
' expect ram16 W1 = 261
' expect ram16 N2 = 6
' expect ram16 W2 = 0
' expect ram16 N3 = 512
' expect ram16 W3 = 512
