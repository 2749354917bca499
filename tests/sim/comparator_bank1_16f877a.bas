' The comparator setting of the DEVICE line reaches CMCON, which sits in bank 1 on this part
' (9Ch): mode 2 leaves 2 there instead of the power-on 7; bank 0's 1Ch (CCPR2H) keeps its 0.
' expect ram 0x9C = 2
' expect ram 0x1C = 0
' expect ram AA = 5
DEFINE DEVICE = 16F877A, CMCFG2
DEFINE AA = AUTO
LET AA = 5
