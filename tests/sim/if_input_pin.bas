' An input pin steers IF: RB.4 held high by the port's pull-ups, RB.5 made an output at 0
' expect pin RB0 = 1
' expect pin RB1 = 0
' expect pin RB2 = 0
' expect pin RB3 = 1
DEFINE DEVICE 16F84, WDT_OFF
DEFINE PINS = AUTO
RES OPTION_REG,7
INP RB,4
LOW RB,5
LOW RB,0
LOW RB,1
LOW RB,2
LOW RB,3
INPUT RB,PINS
IF PINS.4 = 1 THEN HIGH RB,0 ELSE HIGH RB,1
IF PINS.5 = 1 THEN HIGH RB,2 ELSE HIGH RB,3
' The pin itself as the condition: its port register is named in the generated jump
' expect pin RB6 = 1
' expect pin RB7 = 0
LOW RB,6
LOW RB,7
IF RB.4 = 1 THEN HIGH RB,6
IF RB.5 = 1 THEN HIGH RB,7
