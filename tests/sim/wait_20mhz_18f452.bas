' WAIT and DELAY at 20 MHz on an 18F452: the passes double twice, so a pass is a quarter of the
' unit: 6 * 206 + 12 = 1248 cycles for WAIT (WAIT 100: 400 passes, 99.84 ms) and
' 6 * 19 + 12 = 126 for DELAY (DELAY 100: 400 passes, 10.08 ms).
' expect cycles START MID = 499200..499240
' expect cycles MID STOP = 50400..50440
' WAIT 1000 runs 4000 passes (a 16-bit count after the shifts)
' expect cycles STOP LONG = 4992000..4992060
' sim limit 6000000
DEFINE DEVICE = 18F452, WDT_OFF
XTAL 20
START: WAIT 100
MID: DELAY 100
STOP: WAIT 1000
LONG: HIGH RB,0
