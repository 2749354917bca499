' SERIN on a software pin of a 16F84 at 4 MHz: a wait-for group skips bytes until "OK" came in a
' row, then two bytes go into variables; a second SERIN with TIMEOUT expires when nothing comes,
' leaves its variable alone and sets bit 3 of ERR_.
' sim serial RB1 9600 from READY = "xOxOKAB"
' sim stop DONE
' expect ram BFIRST = 65
' expect ram BSECOND = 66
' expect ram BLATE = 7
' expect ram ERR_ = 8
DEFINE DEVICE 16F84, WDT_OFF
DEFINE BFIRST = AUTO
DEFINE BSECOND = AUTO
DEFINE BLATE = AUTO
LET BLATE = 7
READY: SERIN RB,1,9600,("OK"),BFIRST,BSECOND
QUIET: SERIN RB,1,9600,TIMEOUT 4,BLATE
DONE: HIGH RB,0
