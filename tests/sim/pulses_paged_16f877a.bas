' The measuring statements on page 1 of a 16F877A (from 0A00h), calling their routines on
' page 0 through the pager's page bits; BUTTON's jump to HIT stays on page 1.
' sim pulse RB2 = 1 at M1 + 200us width 700us
' sim drive RB1 = 0
' sim level RB1 = 1 at RT + 500us
' sim square RB4 2kHz from FG count 200
' sim pulse RB5 = 0 at B1 + 2ms width 30ms
' sim limit 4000000
' expect pulse RB0 1 from P1 = 2000us ~2%
' expect ram16 USEC = 692..708
' expect ram RCT = 52..56
' expect ram FREQ = 99..101
' expect ram PRESSES = 1
DEFINE DEVICE 16F877A, WDT_OFF
DEFINE USEC = AUTO AS WORD
DEFINE RCT = AUTO
DEFINE FREQ = AUTO
DEFINE PRESSES = AUTO
DEFINE BST = AUTO
DEFINE NN = AUTO
DEFINE TW = AUTO AS WORD
XTAL 4
LOW RB,0
LET TW = 200
GOTO FAR
ASM
 ORG 0A00h
ENDASM
FAR: 
P1: PULSOUT RB,0,TW
M1: PULS_IN RB,2,1,USEC
RT: RCTIME RB,1,0,RCT
FG: FREQIN RB,4,50,FREQ
LET PRESSES = 0
LET BST = 0
B1: FOR NN = 1 TO 40
BUTTON RB,5,0,5,0,BST,HIT
GOTO NEXT1
HIT: INC PRESSES
NEXT1: WAIT 1
NEXT NN
