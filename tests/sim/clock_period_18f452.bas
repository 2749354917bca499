' CLOCK of clock_period.bas on an 18F452: the prescaler goes to T0CON (Timer0 on, 8 bits, 1:32),
' so the interrupt comes every 156 * 32 cycles and a WAIT of 95 ms sees 9 ticks.
' sim base clock_period.bas
' sim replace "DEFINE DEVICE 16F84" with "DEFINE DEVICE 18F452"
' expect ram16 TICKS = 9
' expect cycles $_CLKY $_CLKY = 4960..5040
