' A variable bit number goes through $$D2BN: each pin statement reaches exactly the named pin
' expect pin RB0 = 0
' expect pin RB3 = 1
' expect pin RB5 = 0
' expect pin RB6 = 1
' expect pin RB7 = 1
' expect ram MASKED = 0x41
DEFINE DEVICE 16F84, WDT_OFF
DEFINE NR = AUTO
DEFINE MASKED = AUTO
LOW RB,0
LET NR = 3
HIGH RB,NR
LET NR = 5
HIGH RB,NR
LOW RB,NR
LET NR = 6
OUTP RB,NR
SET RB,NR
LET NR = 7
HIGH RB,NR
LET MASKED = 1
LET NR = 14
SET MASKED,NR
