' PWM and RCTIME on an 18-series part (18F452, 4 MHz): the direction register is reached 12h above
' the port (TRISB, F93h). PWM's duty is that of the 16F84 (4 x duty + 18 high cycles, a period of
' about 1060), the pin floats afterwards (the pull-up lifts it: the one edge after the 40 of the
' burst); RCTIME makes RB1 an input and counts 48 passes until RB1 rises 500 us later (longer
' passes than on a 16F84: a skip over a two-word goto takes 3 cycles here). The WAIT keeps LOW's
' edge, which the run sees at the TRISB write, apart from P1.
' sim pullup RB0
' sim drive RB1 = 0
' sim level RB1 = 1 at RC + 500us
' expect period RB0 = 1064 ~4
' expect duty RB0 = 25.8% ~0.5%
' expect edges RB0 from P1 to RC = 41
' expect pin RB0 = 1
' expect ram RCT = 46..50
DEFINE DEVICE 18F452, WDT_OFF
DEFINE RCT = AUTO
XTAL 4
LOW RB,0
WAIT 1
P1: PWM RB,0,64,20
RC: RCTIME RB,1,0,RCT
WAIT 1
