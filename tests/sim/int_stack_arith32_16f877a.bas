' With a save area the main program runs with interrupts on, but the save area leaves out the
' 32-bit work area: a timer interrupt whose routine multiplies 32-bit values must still not touch
' the main program's 32-bit divisions (200 quotients of (1000000 + CNT) / 1000, each 1000, summed
' in SUM: 200000 = 30D40h), and the main program must get through them.
' sim limit 6000000
' expect ram SUM = 40h
' expect ram SUM+1 = 0Dh
' expect ram SUM+2 = 03h
' expect ram SUM+3 = 0
' expect ram16 DIVS = 200
' expect ram16 TICKS = 50..65535
DEFINE DEVICE = 16F877A, WDT_OFF
DEFINE ARITH32 = AUTO
DEFINE SAVE = AUTO (14)
DEFINE DIVS = AUTO AS WORD
DEFINE TICKS = AUTO AS WORD
DEFINE CNT = AUTO AS WORD
DEFINE SUM = AUTO AS DWORD
DEFINE D1 = AUTO AS DWORD
DEFINE D2 = AUTO AS DWORD
DEFINE ID = AUTO AS DWORD
INTERRUPT ISR, LH, STACK = SAVE
LET PR2 = 255
LET T2CON = $3C
LET ID = 1
LET SUM = 0
LET DIVS = 0
LET TICKS = 0
RES PIR1.1
SET PIE1.1
SET INTCON.6
SET GIE
FOR CNT = 1 TO 200
LET D1 = 1000000 + CNT
LET D2 = D1 / 1000
LET SUM = SUM + D2
INC DIVS
NEXT CNT
RES GIE
GOTO FIN
ISR: INTPROC
INC TICKS
LET ID = ID * 3
LET ID = ID + 12345
RES PIR1.1
INTEND
FIN:
