' Parity of the software SEROUT (16F84, 4 MHz, 9600 baud): EVEN and ODD add a ninth bit (a low
' one is sent as an extra bit, a high one as the first stop time), for a constant computed by
' the compiler, for a variable by $$PARITYE/$$PARITYO; EVEN7 puts the parity into bit 7 of an
' eight-bit frame, of the variable itself too. A word variable as baud carries the two counts
' (low byte 20 inner passes, high byte 1 outer pass: 9600 baud at 4 MHz).
' sim stop DONE
' expect serial RB0 9600 even from START to MID = "AC" ~2%
' expect serial RB0 9600 odd from MID to SEVEN = "AC" ~2%
' expect serial RB0 9600 from SEVEN to WORD = "A\xC3" ~2%
' expect serial RB0 9600 from WORD to DONE = "W" ~2%
' expect ram BCH = 0xC3
DEFINE DEVICE 16F84, WDT_OFF
DEFINE BCH = AUTO
DEFINE WBAUD = AUTO AS WORD
LET BCH = 67
START: SEROUT RB,0,9600,EVEN,"A",BCH
WAIT 2
MID: SEROUT RB,0,9600,ODD,65,BCH
WAIT 2
SEVEN: SEROUT RB,0,9600,EVEN7,"A",BCH
WAIT 2
LET WBAUD = 276
WORD: SEROUT RB,0,WBAUD,"W"
WAIT 2
DONE: HIGH RB,1
