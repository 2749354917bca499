' WAIT and DELAY at 4 MHz on an 18F452: the 18-series inner counts are 160 (WAIT) and 147 div 10
' = 14 (DELAY); an outer pass is 6 * a + 13 cycles (the skip over a two-word goto takes 3), so
' WAIT 100 lasts 97.3 ms and DELAY 100 9.71 ms: 2.7 and 2.9 per cent short of the nominal time.
' expect cycles START MID = 97300..97330
' expect cycles MID ZERO = 9700..9730
' a count of 0 returns at once
' expect cycles ZERO AFTER = 10..20
DEFINE DEVICE = 18F452, WDT_OFF
XTAL 4
START: WAIT 100
MID: DELAY 100
ZERO: WAIT 0
AFTER: HIGH RB,0
