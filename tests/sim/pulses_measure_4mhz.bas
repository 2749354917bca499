' FREQIN, RCTIME and BUTTON at 4 MHz on a 16F84.
' FREQIN RB,0,100: 2630 passes of 19 cycles (about 50 ms) count both edges of a 1 kHz square
' wave: the periods of 100 ms. RCTIME: 9-cycle passes until RB1 leaves 0 (released 1 ms after
' RC); RB2 never changes and reads 255. BUTTON with 10 ms debounce: glitches of 1.5 ms on RB4
' are dropped, a 40 ms press counts once (rate 0: no repeat); on RB5 a 20 ms press with 2 ms
' debounce and rate 4 counts once and then every fourth pass of about 1 ms.
' sim square RB0 1kHz from FQ count 200
' sim drive RB1 = 0
' sim level RB1 = 1 at RC + 1000us
' sim drive RB2 = 0
' sim pulse RB4 = 0 at B1 + 3ms width 1500us
' sim pulse RB4 = 0 at B1 + 20ms width 40ms
' sim pulse RB4 = 0 at B1 + 70ms width 1500us
' sim pulse RB5 = 0 at B2 + 5ms width 20ms
' sim limit 4000000
' expect ram FREQ = 99..101
' expect ram RCT = 108..111
' expect ram RCNONE = 255
' expect ram PRESSES = 1
' expect ram REPEATS = 4..6
DEFINE DEVICE 16F84, WDT_OFF
DEFINE FREQ = AUTO
DEFINE RCT = AUTO
DEFINE RCNONE = AUTO
DEFINE PRESSES = AUTO
DEFINE REPEATS = AUTO
DEFINE BST = AUTO
DEFINE NN = AUTO
XTAL 4
FQ: FREQIN RB,0,100,FREQ
RC: RCTIME RB,1,0,RCT
RCTIME RB,2,0,RCNONE
LET PRESSES = 0
LET REPEATS = 0
LET BST = 0
B1: FOR NN = 1 TO 100
BUTTON RB,4,0,10,0,BST,HIT
GOTO NEXT1
HIT: INC PRESSES
NEXT1: WAIT 1
NEXT NN
LET BST = 0
B2: FOR NN = 1 TO 40
BUTTON RB,5,0,2,4,BST,HIT2
GOTO NEXT2
HIT2: INC REPEATS
NEXT2: WAIT 1
NEXT NN
