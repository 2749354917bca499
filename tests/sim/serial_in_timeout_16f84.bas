' SERIN with TIMEOUT on a quiet line (pulled high): TIMEOUT 4 gives up after 4 x 256 passes
' of the 11-cycle wait loop (about 11.3 ms at 4 MHz), leaves the variable alone and sets bit 3
' of ERR_; TIMEOUT with a byte variable counts the same way. RB0 frames each wait.
' sim pullup RB1
' sim stop DONE
' expect pulse RB0 0 = 11.3ms ~1%
' expect pulse RB0 1 from MID = 5.65ms ~1%
' expect ram BLATE = 7
' expect ram ERR_ = 8
DEFINE DEVICE 16F84, WDT_OFF
DEFINE BLATE = AUTO
DEFINE BCOUNT = AUTO
LET BLATE = 7
LET BCOUNT = 2
HIGH RB,0
LOW RB,0
SERIN RB,1,9600,TIMEOUT 4,BLATE
MID: HIGH RB,0
SERIN RB,1,9600,TIMEOUT = BCOUNT,BLATE
LOW RB,0
HIGH RB,2
DONE: HIGH RB,3
