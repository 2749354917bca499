' PWM at 4 MHz: a period is 1060 cycles, its high part 4 x duty + 18 of them. Duty 64 gives
' 25.8 %, a variable duty of 255 acts as 254 (97.5 %) and one of 0 as 1 (2.1 %); each burst has
' its number of periods, and the pins are inputs afterwards: the burst ends low, and the outside
' pull-up then lifts the pin (the one edge after the burst's 2 x periods).
' sim pullup RB0 RB1 RB2
' expect period RB0 = 1060 ~2
' expect duty RB0 = 25.8% ~0.3%
' expect edges RB0 from P1 to P2 = 41
' expect duty RB1 from P2 = 97.5% ~0.3%
' expect edges RB1 from P2 = 11
' expect duty RB2 from P3 = 2.1% ~0.3%
' expect edges RB2 from P3 = 7
' expect pin RB0 = 1
' expect pin RB1 = 1
DEFINE DEVICE 16F84, WDT_OFF
DEFINE DUTY = AUTO
DEFINE NONE = AUTO
XTAL 4
LOW RB,0
LOW RB,1
LOW RB,2
LET NONE = 0
LET DUTY = 255
P1: PWM RB,0,64,20
P2: PWM RB,1,DUTY,5
P3: PWM RB,2,NONE,3
WAIT 1
