' An interrupt routine counts the rising edges of a 500 Hz square wave on RB0 (INT) while the
' main program runs 16- and 32-bit arithmetic. Without a save area every main-program statement
' runs with GIE cleared, so the routine's own word addition (through the same runtime registers)
' cannot spoil a multiplication or division half done. The routine reads the pin: just after a
' rising edge it is high.
' sim square RB0 500Hz from START count 40
' expect ram EDGES = 40
' expect ram HIGHS = 40
' expect ram16 IW = 12000
' expect ram16 W1 = 64251
' expect ram16 W2 = 8928
' expect ram D1 = 5Bh
' expect ram D1+1 = 08h
' expect ram D1+2 = 0Bh
' expect ram D1+3 = 01h
DEFINE DEVICE = 16F84, WDT_OFF
DEFINE ARITH32 = AUTO
DEFINE EDGES = AUTO
DEFINE HIGHS = AUTO
DEFINE CNT = AUTO
DEFINE IW = AUTO AS WORD
DEFINE W1 = AUTO AS WORD
DEFINE W2 = AUTO AS WORD
DEFINE D1 = AUTO AS DWORD
DEFINE SAVE = AUTO (14)
INTERRUPT ISR, LH
LET EDGES = 0
LET HIGHS = 0
LET IW = 0
LET W1 = 1
LET D1 = 1
RES INTF
SET INTE
SET GIE
START:
FOR CNT = 1 TO 250
LET W1 = W1 + 257
LET W2 = CNT * 250 / 7
LET D1 = D1 + 70001
NEXT CNT
RES GIE
GOTO DONE
ISR: INTPROC
INC EDGES
IF RB.0 = 1 THEN INC HIGHS
LET IW = IW + 300
RES INTF
INTEND
DONE:
