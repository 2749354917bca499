' HIGH, LOW, REVERS and TOGGLE reach the pins of a 12-bit core: the direction goes through the
' shadow RBTRIS_ and the tris instruction
' expect pin RB0 = 1
' expect pin RB1 = 0
' expect pin RB2 = 1
' expect pin RB3 = 0
' expect ram RBTRIS_ = 0xF0
DEFINE DEVICE 16C54, WDT_OFF
HIGH RB,0
HIGH RB,1
LOW RB,1
LOW RB,2
TOGGLE RB,2
HIGH RB,3
REVERS RB,3
INP RB,4
