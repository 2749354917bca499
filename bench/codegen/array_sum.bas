' 8-bit sum of a 16-byte array: the array is filled with 1, 4, 7 ... 46 (not timed), then the
' timed loop sums it.
' expect ram SUM = 120
DEFINE DEVICE = 16F877A, WDT_OFF
DEFINE BUF = AUTO (16)
DEFINE II = AUTO
DEFINE SUM = AUTO
DEFINE TV = AUTO
DEFINE VV = AUTO
LET VV = 1
FOR II = 0 TO 15
LET BUF(II) = VV
LET VV = VV + 3
NEXT II
BSTART: LET SUM = 0
FOR II = 0 TO 15
LET TV = BUF(II)
LET SUM = SUM + TV
NEXT II
