' CLOCK with a period of 10 ms at 4 MHz: two interrupts of 156 timer counts at prescale 32 per
' tick (9984 cycles); a WAIT of 95 ms sees 9 ticks
' expect ram16 TICKS = 9
' expect cycles $_CLKY $_CLKY = 4960..5040
DEFINE DEVICE 16F84, WDT_OFF
DEFINE TICKS = AUTO AS WORD
XTAL 4
CLOCK TICKS,10
WAIT 95
