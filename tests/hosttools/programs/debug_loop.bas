' The debugger's program: a FOR loop adds KK to SUM five times, then RES = SUM + 1. The test
' puts in the part, the loader pin's port and statements that push the loop past the first 2K
' words where the part has them.
DEFINE DEVICE = @PART@, HS_OSC, WDT_OFF
XTAL 20
$DEBUG 0, @PIN@, 7
DEFINE IX = AUTO
DEFINE KK = AUTO
DEFINE PD = AUTO
DEFINE SUM = AUTO AS WORD
DEFINE RES = AUTO AS WORD
DEFINE ARR = AUTO (4)
DEFINE ZZDONE = AUTO
@PAD@
LET SUM = 1000
LET KK = 3
WRITE 5 77
LET ARR(0) = 11
LET ARR(1) = 22
LET ARR(2) = 33
LET ARR(3) = 44
FOR IX = 1 TO 5

LET SUM = SUM + KK
NEXT IX
LET RES = SUM + 1
LET ZZDONE = 1
FIN: GOTO FIN
