' WAIT and DELAY at 4 MHz on an 18F4520: an outer pass is 6 * a + 12 cycles as on the 14-bit
' cores, a = 165 for WAIT (1.002 ms) and 15 for DELAY (0.102 ms); the load, the call and the
' return add about 15 cycles.
' expect cycles START MID = 100200..100230
' expect cycles MID ZERO = 10200..10230
' a count of 0 returns at once
' expect cycles ZERO AFTER = 10..20
DEFINE DEVICE = 18F4520, WDT_OFF
XTAL 4
START: WAIT 100
MID: DELAY 100
ZERO: WAIT 0
AFTER: HIGH RB,0
