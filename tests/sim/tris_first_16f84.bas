' TRIS as the program's first statement: its bank selection stands behind the frame's org 0
' expect pin RB0 = 1
' expect pin RB1 = 0
DEFINE DEVICE 16F84, WDT_OFF
TRIS RB,0
SET PORTB.0
RES PORTB.1
