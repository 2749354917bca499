' The measuring statements on a 12-bit core (12F509, 4 MHz), called from inside a GOSUB: the
' routines call nothing themselves, so the two-level stack suffices. RCTIME makes GP1 an input
' through the shadow RBTRIS_ and tris.
' sim pulse GP2 = 1 at M1 + 200us width 700us
' sim drive GP1 = 0
' sim level GP1 = 1 at RC + 500us
' sim square GP4 2kHz from FQ count 200
' sim pulse GP5 = 0 at B1 + 2ms width 30ms
' sim limit 4000000
' expect pulse GP0 1 from P1 = 2000us ~9us
' expect ram16 USEC = 692..708
' expect ram RCT = 52..56
' expect ram FREQ = 99..101
' expect ram PRESSES = 1
' expect ram RBTRIS_ = 0xFE
DEFINE DEVICE 12F509, WDT_OFF
DEFINE USEC = AUTO AS WORD
DEFINE RCT = AUTO
DEFINE FREQ = AUTO
DEFINE PRESSES = AUTO
DEFINE BST = AUTO
DEFINE NN = AUTO
XTAL 4
LOW RB,0
GOSUB WORK
GOTO DONE
WORK: 
P1: PULSOUT RB,0,200
M1: PULS_IN RB,2,1,USEC
RC: RCTIME RB,1,0,RCT
FQ: FREQIN RB,4,50,FREQ
LET PRESSES = 0
LET BST = 0
B1: FOR NN = 1 TO 40
BUTTON RB,5,0,5,0,BST,HIT
GOTO NEXT1
HIT: INC PRESSES
NEXT1: WAIT 1
NEXT NN
RETURN
DONE: WAIT 1
