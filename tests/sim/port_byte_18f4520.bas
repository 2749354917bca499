' A whole port written, read back and tested bit by bit and as a byte on an 18-series part, where
' the port is the register PORTB (F81h) in the access bank.
' expect pin RB0 = 1
' expect pin RB1 = 0
' expect pin RB7 = 1
' expect ram BACK = 165
' expect ram LOWBIT = 1
' expect ram HIGHBIT = 1
' expect ram SAME = 1
DEFINE DEVICE 18F4520, WDT_OFF
DEFINE BACK = AUTO
DEFINE LOWBIT = AUTO
DEFINE HIGHBIT = AUTO
DEFINE SAME = AUTO
LET LOWBIT = 0
LET HIGHBIT = 0
LET SAME = 0
TRIS RB = 0
LET RB = 165
LET BACK = RB
IF RB.3 = 0 THEN LET LOWBIT = 1
IF RB.7 = 1 THEN LET HIGHBIT = 1
IF RB = 165 THEN LET SAME = 1
