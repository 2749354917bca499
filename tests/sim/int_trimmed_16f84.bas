' An interrupt routine in a program that neither sleeps nor reads ERR: the frame keeps the
' interrupt entry at its vector and leaves out the wake-up path. With a save area nothing holds
' interrupts off, so the routine's word multiplication runs in the middle of the main program's;
' both running sums must come out as if nothing had interrupted.
' sim square RB0 500Hz from START count 30
' expect ram EDGES = 30
' expect ram16 SUMM = 23
' expect ram16 ISUM = 58996
' expect ram16 IW = 9000
DEFINE DEVICE = 16F84, WDT_OFF
DEFINE EDGES = AUTO
DEFINE CNT = AUTO
DEFINE MW = AUTO AS WORD
DEFINE MP = AUTO AS WORD
DEFINE SUMM = AUTO AS WORD
DEFINE IW = AUTO AS WORD
DEFINE IP = AUTO AS WORD
DEFINE ISUM = AUTO AS WORD
DEFINE SAVE = AUTO (14)
INTERRUPT ISR, LH, STACK = SAVE
LET EDGES = 0
LET SUMM = 0
LET IW = 0
LET ISUM = 0
RES INTCON,1
SET INTCON,4
SET INTCON,7
START:
FOR CNT = 1 TO 250
LET MW = CNT * 263
LET MP = MW * 255
LET SUMM = SUMM + MP
NEXT CNT
WAITING: IF EDGES < 30 THEN GOTO WAITING
RES INTCON,7
GOTO FIN
ISR: INTPROC
INC EDGES
LET IW = IW + 300
LET IP = IW * 7
LET ISUM = ISUM + IP
RES INTCON,1
INTEND
FIN:
