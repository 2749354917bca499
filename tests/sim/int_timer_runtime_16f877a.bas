' A timer-2 interrupt about every 1000 cycles whose routine multiplies and divides words (ERG,
' ARG5 as the loop count) and ends with an overflowing addition (ERR_ bit 7 set), while the main
' program runs without a save area. Each case counts what went wrong:
' - a word FOR loop to 30000 must run 30000 times (LOOPS);
' - ON ... GOSUB must take the target of its index, 1000 times (HITS, WRONG);
' - RANDOM from one seed must give the same 300 numbers with interrupts on as with them off
'   (TMR0 counts its idle pin, so the timer it mixes in stays still): sums S1 and S2;
' - ERR right after an addition that did not overflow must read 0, 4000 times (ERRS);
' - after RES GIE no interrupt may run again (LATER), while TICKS shows the routine did run.
' sim limit 20000000
' expect ram16 LOOPS = 30000
' expect ram16 HITS = 1000
' expect ram16 WRONG = 0
' expect ram16 ERRS = 0
' expect ram16 RDIFF = 0
' expect ram16 LATER = 0
' expect ram16 TICKS = 1000..65535
DEFINE DEVICE = 16F877A, WDT_OFF
DEFINE LOOPS = AUTO AS WORD
DEFINE HITS = AUTO AS WORD
DEFINE WRONG = AUTO AS WORD
DEFINE ERRS = AUTO AS WORD
DEFINE TICKS = AUTO AS WORD
DEFINE LATER = AUTO AS WORD
DEFINE IW = AUTO AS WORD
DEFINE IX = AUTO AS WORD
DEFINE IY = AUTO AS WORD
DEFINE WC = AUTO AS WORD
DEFINE CNT = AUTO AS WORD
DEFINE RV = AUTO AS WORD
DEFINE XV = AUTO AS WORD
DEFINE S1 = AUTO AS WORD
DEFINE S2 = AUTO AS WORD
DEFINE RDIFF = AUTO AS WORD
DEFINE KV = AUTO
DEFINE EV = AUTO
INTERRUPT ISR, LH
SET OPTION_REG.5
LET PR2 = 255
LET T2CON = $1C
LET IW = 1
LET TICKS = 0
LET RV = 1234
LET S1 = 0
LET CNT = 0
RAND1: RANDOM RV
LET S1 = S1 + RV
INC CNT
IF CNT <> 300 THEN GOTO RAND1
RES PIR1.1
SET PIE1.1
SET INTCON.6
SET GIE
START:
LET RV = 1234
LET S2 = 0
LET CNT = 0
RAND2: RANDOM RV
LET S2 = S2 + RV
INC CNT
IF CNT <> 300 THEN GOTO RAND2
LET RDIFF = S1 - S2
LET LOOPS = 0
FOR WC = 1 TO 30000
INC LOOPS
NEXT WC
LET HITS = 0
LET WRONG = 0
LET KV = 0
LET CNT = 0
ONS: INC KV
LET KV = KV AND 3
ON KV GOSUB SUB0 SUB1 SUB2 SUB3
INC CNT
IF CNT <> 1000 THEN GOTO ONS
LET ERRS = 0
LET CNT = 0
ERRL: LET XV = 0
LET XV = XV + 1
ERR EV
IF EV <> 0 THEN INC ERRS
INC CNT
IF CNT <> 4000 THEN GOTO ERRL
RES GIE
LET LATER = TICKS
LET CNT = 0
OFF: LET XV = XV + 1
INC CNT
IF CNT <> 200 THEN GOTO OFF
LET LATER = TICKS - LATER
GOTO FIN
SUB0: IF KV <> 0 THEN INC WRONG
INC HITS
RETURN
SUB1: IF KV <> 1 THEN INC WRONG
INC HITS
RETURN
SUB2: IF KV <> 2 THEN INC WRONG
INC HITS
RETURN
SUB3: IF KV <> 3 THEN INC WRONG
INC HITS
RETURN
ISR: INTPROC
INC TICKS
LET IX = IW * 3 / 7
LET IW = IW + 13
LET IY = 1
LET IY = IY + 65535
RES PIR1.1
INTEND
FIN:
