' PULSOUT at 4 MHz: widths in units of 10 us, without a fourth operand (the pin inverted twice),
' with L (a low pulse) and with a word variable as the time ($$POCNT scales it at run time).
' One $$WAIT pass is 18 cycles here, the step of the constant widths.
' expect pulse RB0 1 from P1 = 1000us ~9us
' expect pulse RB1 0 from P2 = 500us ~9us
' expect pulse RB2 1 from P3 = 3000us ~2%
DEFINE DEVICE 16F84, WDT_OFF
DEFINE TW = AUTO AS WORD
XTAL 4
LOW RB,0
HIGH RB,1
LOW RB,2
LET TW = 300
P1: PULSOUT RB,0,100
P2: PULSOUT RB,1,50,L
P3: PULSOUT RB,2,TW
WAIT 1
