' the part named twice, then an option alone: its registers are defined once
DEFINE DEVICE = 18F452, WDT_OFF
DEFINE DEVICE = 18F452
DEFINE DEVICE = WDT_OFF
XTAL 4
START: WAIT 100
HIGH RB,0
