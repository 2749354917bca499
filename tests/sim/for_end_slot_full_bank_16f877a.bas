' A loop end computed from an expression is kept in a word the compiler places itself. Bank 0's
' AUTO block has two bytes left when the FOR comes, too few for a word by the placement rule:
' the word goes to bank 1 instead of the program failing with "no free RAM". Found by
' tools/progfuzz.
' expect ram TOT = 12
' expect ram CNT = 6
' expect ram BUF+50 = 7
DEFINE DEVICE = 16F877A, WDT_OFF
DEFINE TOT = AUTO
DEFINE SUM = AUTO
DEFINE BUF = AUTO (51)
DEFINE CNT = AUTO
LET TOT = 0
LET SUM = 6
LET BUF(50) = 7
FOR CNT = 3 TO SUM AND 3 + 3
LET TOT = TOT + CNT
LET SUM = 0
NEXT CNT
