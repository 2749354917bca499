' CLOCK0 counts on timer 0 (the other clocks are run in tests/sim). The device line is replaced
' per device.
DEFINE DEVICE = 16F84
DEFINE TICKS = AUTO AS WORD
XTAL 4
CLOCK0 TICKS
END
