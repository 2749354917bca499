' SERIN with TIMEOUT on a quiet line (pulled high): TIMEOUT 250 gives up after 250 passes of
' the 11-cycle wait loop (2.75 ms at 4 MHz, 2.77 ms with the statement), leaves the variable
' alone and sets bit 3 of ERR_; TIMEOUT with a byte variable counts the same way. RB0 frames
' each wait.
' sim pullup RB1
' sim stop DONE
' expect pulse RB0 0 = 2.77ms ~1%
' expect pulse RB0 1 from MID = 1.40ms ~1%
' expect ram BLATE = 7
' expect ram ERR_ = 8
DEFINE DEVICE 16F84, WDT_OFF
DEFINE BLATE = AUTO
DEFINE BCOUNT = AUTO
LET BLATE = 7
LET BCOUNT = 125
HIGH RB,0
LOW RB,0
SERIN RB,1,9600,TIMEOUT 250,BLATE
MID: HIGH RB,0
SERIN RB,1,9600,TIMEOUT = BCOUNT,BLATE
LOW RB,0
HIGH RB,2
DONE: HIGH RB,3
