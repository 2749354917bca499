' WAIT and DELAY at 4 MHz: an outer pass is 6 * a + 12 cycles, a = 165 for WAIT (1.002 ms)
' and 16 for DELAY (0.108 ms); the load, the call and the return add about 15 cycles.
' expect cycles START MID = 100200..100230
' expect cycles MID ZERO = 10800..10830
' a count of 0 returns at once
' expect cycles ZERO AFTER = 10..20
XTAL 4
START: WAIT 100
MID: DELAY 100
ZERO: WAIT 0
AFTER: HIGH RB,0
