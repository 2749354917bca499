' A 12-bit core addresses array element n as its bank's 10h + n, so AUTO puts BUF at 10h of
' bank 1 (30h) although block 0 still has room; the variables placed after it in bank 0 and NB1
' behind it in bank 1 keep their values while the elements are written through variable and
' constant indices. The elements and NB1 are copied into bank 0 to be read.
' expect ram S0 = 1
' expect ram S1 = 2
' expect ram S2 = 3
' expect ram S3 = 9
' expect ram LO = 55h
' expect ram HI = 0AAh
' expect ram CNB = 77h
DEFINE DEVICE 12F509, WDT_OFF
DEFINE BUF = AUTO (4)
DEFINE II = AUTO
DEFINE LO = AUTO
DEFINE S0 = AUTO
DEFINE S1 = AUTO
DEFINE S2 = AUTO
DEFINE S3 = AUTO
DEFINE HI = AUTO
DEFINE CNB = AUTO
DEFINE PAD = AUTO
DEFINE NB1 = AUTO
LET LO = $55
LET HI = $AA
LET NB1 = $77
FOR II = 0 TO 3
LET BUF(II) = II + 1
NEXT II
LET BUF(3) = 9
LET S0 = BUF(0)
LET S1 = BUF(1)
LET II = 2
LET S2 = BUF(II)
LET S3 = BUF(3)
LET CNB = NB1
