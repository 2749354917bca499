' HIGH, LOW, REVERS and TOGGLE reach the pins of a 14-bit core
' expect pin RB0 = 1
' expect pin RB1 = 0
' expect pin RB2 = 1
' expect pin RB3 = 1
HIGH RB,0
HIGH RB,1
LOW RB,1
LOW RB,2
TOGGLE RB,2
OUTP RB,3
REVERS RB,3
