' PULSOUT at 20 MHz: the inner count becomes 12, passes of 84 cycles (16.8 us), so the widths
' stay in units of 10 us; $$POCNT scales a variable time by 1/2 + 1/16 + 1/32 here.
' sim xtal 20
' expect pulse RB0 1 from P1 = 1000us ~8.4us
' expect pulse RB1 0 from P2 = 500us ~8.4us
' expect pulse RB2 1 from P3 = 3000us ~2%
DEFINE DEVICE 16F84, WDT_OFF
DEFINE TW = AUTO AS WORD
XTAL 20
LOW RB,0
HIGH RB,1
LOW RB,2
LET TW = 300
P1: PULSOUT RB,0,100
P2: PULSOUT RB,1,50,L
P3: PULSOUT RB,2,TW
WAIT 1
