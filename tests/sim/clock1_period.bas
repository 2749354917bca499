' CLOCK1 on Timer1: at 4 MHz the timer counts 2500 per 1/100 s at prescale 4 (reload F63Ch),
' so an interrupt every 10000 cycles; with a period of 100 ms the variable counts every ten.
' A WAIT of 250 ms sees two counts.
' sim limit 1000000
' expect ram16 TICKS = 2
' expect cycles $_CLKY $_CLKY = 9990..10040
DEFINE DEVICE 16F628A, WDT_OFF
DEFINE TICKS = AUTO AS WORD
XTAL 4
CLOCK1 TICKS,100
WAIT 250
