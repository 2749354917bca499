' FREQIN, RCTIME and BUTTON at 20 MHz: FREQIN's 100 ms gate is 13170 passes; RCTIME's pass is
' 1.8 us, so RB1 is released 300 us after RC; BUTTON's millisecond is 7 x 236 inner passes.
' sim xtal 20
' sim square RB0 1kHz from FQ count 200
' sim drive RB1 = 0
' sim level RB1 = 1 at RC + 300us
' sim drive RB2 = 0
' sim pulse RB4 = 0 at B1 + 3ms width 1500us
' sim pulse RB4 = 0 at B1 + 20ms width 40ms
' sim pulse RB4 = 0 at B1 + 70ms width 1500us
' sim pulse RB5 = 0 at B2 + 5ms width 20ms
' sim limit 20000000
' expect ram FREQ = 99..101
' expect ram RCT = 163..167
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
XTAL 20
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
