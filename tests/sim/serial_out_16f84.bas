' Software SEROUT on RB0 of a 16F84 at 9600 baud and 4 MHz: constants, a text and a byte
' variable; the pin is made an output at its idle level first. The variants
' serial_out_16f84_*.bas run the same program at other rates and crystals.
' sim stop DONE
' expect serial RB0 9600 from START to DONE = "Hi!\r\n" ~2%
' expect pin RB0 = 1
DEFINE DEVICE 16F84, WDT_OFF
XTAL 4
DEFINE BCH = AUTO
LET BCH = 33
START: SEROUT RB,0,9600,"Hi",BCH,13,10
WAIT 5
DONE: HIGH RB,1
