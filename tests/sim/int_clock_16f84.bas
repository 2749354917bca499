' CLOCK and an interrupt routine share the interrupt: the entry goes to the clock's timer code,
' which ends at $$INTER, and the routine tells its own edges by INTF. The clock counts 10 ms
' ticks into TICKS while 40 edges of a 1 kHz square wave are counted and the arithmetic runs;
' then the program waits for tick 20 (200 ms), so both counts are exact.
' sim square RB0 1kHz from START count 40
' expect ram EDGES = 40
' expect ram16 TICKS = 20
' expect ram16 IW = 12000
' expect ram16 W1 = 64251
' expect ram16 W2 = 8928
' expect ram D1 = 5Bh
' expect ram D1+3 = 01h
DEFINE DEVICE = 16F84, WDT_OFF
DEFINE ARITH32 = AUTO
DEFINE EDGES = AUTO
DEFINE CNT = AUTO
DEFINE TICKS = AUTO AS WORD
DEFINE IW = AUTO AS WORD
DEFINE W1 = AUTO AS WORD
DEFINE W2 = AUTO AS WORD
DEFINE D1 = AUTO AS DWORD
XTAL 4
INTERRUPT ISR, LH
LET EDGES = 0
LET IW = 0
LET W1 = 1
LET D1 = 1
RES INTF
SET INTE
CLOCK TICKS, 10
START:
FOR CNT = 1 TO 250
LET W1 = W1 + 257
LET W2 = CNT * 250 / 7
LET D1 = D1 + 70001
NEXT CNT
WAITS: IF TICKS < 20 THEN GOTO WAITS
RES GIE
GOTO DONE
ISR: INTPROC
IF INTF = 0 THEN GOTO ISRX
INC EDGES
LET IW = IW + 300
RES INTF
ISRX: INTEND
DONE:
