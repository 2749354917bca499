' Variables in bank 1 of a 12-bit part: the listing names them bank * 128 + offset, gpsim by
' their register number (V1 at 32h), so the harness must read 32h, not B2h.
' expect ram V1 = 7
' expect ram V0 = 3
DEFINE DEVICE = 12F509, WDT_OFF
DEFINE V1 = 50
DEFINE V0 = 12
LET V1 = 7
LET V0 = 3
