' Array elements with constant and variable indexes. PAD fills block 0 of a banked 12-bit
' part, whose arrays must lie in a bank's upper sixteen registers. The device line is replaced
' per device.
DEFINE DEVICE = 16F84
DEFINE YY = AUTO
DEFINE PAD = AUTO (7)
DEFINE BUF = AUTO (4)
LET BUF(YY) = 5
LET BUF(2) = YY
LET YY = BUF(YY)
END
