' CLOCK without a period counts seconds: at 4 MHz 100 interrupts of 39 * 256 timer cycles
' (0.998 s); a WAIT of 2.5 s (stretched a little by the interrupts) sees two of them
' sim limit 4000000
' expect ram16 SECS = 2
' expect cycles $_CLKY $_CLKY = 9950..10050
DEFINE DEVICE 16F84, WDT_OFF
DEFINE SECS = AUTO AS WORD
XTAL 4
CLOCK SECS
WAIT 2500
