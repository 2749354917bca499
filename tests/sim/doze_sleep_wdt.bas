' DOZE and SLEEP wait for watchdog periods and go on after the sleep instruction. The simulator's
' watchdog period is 90000 cycles here: DOZE 0 sleeps one period at prescale 1, SLEEP 1 one
' period at prescale 128.
' sim limit 14000000
' expect cycles START MID = 90000..90100
' expect cycles MID DONE = 11520000..11520100
' expect pin RB0 = 1
DEFINE DEVICE 16F84, WDT_ON
XTAL 4
LOW RB,0
START: DOZE 0
MID: SLEEP 1
DONE: HIGH RB,0
