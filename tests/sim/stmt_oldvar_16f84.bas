' The letter-variable model: byte and word letters, an alias of a letter, arithmetic across
' them and a comparison.
$OLDVAR
DEFINE DEVICE = 16F84, WDT_OFF
DEFINE COUNT = B
DEFINE TOTAL = S
LET A = 5
LET COUNT = A + 1
LET S = 300
LET TOTAL = TOTAL + A
LET T = TOTAL * 3
LET C = 0
IF COUNT > A THEN C = 1
' expect ram A_ = 5
' expect ram B_ = 6
' expect ram16 S_ = 305
' expect ram16 T_ = 915
' expect ram C_ = 1
