' Packed BCD on the 12F509 with the serial, I2C, pulse and sound routines in front of it, so that
' the BCD routine bodies lie past the first half of page 0, where no call of a 12-bit core
' reaches: they are entered through their stubs there. The I2C bus has its pull-ups but no slave (no acknowledge).
' sim pullup GP0 GP1
' sim limit 3000000
' sim stop DONE
' expect ram ASC = 07h
' expect ram ASC+1 = 05h
' expect ram ASC+2 = 03h
DEFINE DEVICE = 12F509, WDT_OFF
DEFINE WV = AUTO AS WORD
DEFINE XB = AUTO
DEFINE ASC = $1B
LET WV = 30507
LET XB = 221
SEROUT RB,5,9600,XB
I2CINIT RB,1,0
I2CWRITE 160, 0, 7
I2CREAD 160, XB
PULSOUT RB,4,10
SOUND RB,4,50,10
BINTOBCD WV ASC
DONE: GOTO DONE
