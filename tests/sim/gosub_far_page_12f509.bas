' GOSUB, ON ... GOSUB and IF ... THEN GOSUB to a subroutine on page 1 of a 12F509 (PA0 in
' STATUS; gpsim's 16C5x models ignore it). The stubs stand on page 0; a stub whose page bit was
' not set jumps to 100h on page 0 instead of FAR1 at 300h, where a catcher counts the wrong
' arrival and stops.
' expect ram HIT1 = 4
' expect ram WRONG = 0
' expect ram AFTER = 4
DEFINE DEVICE 12F509, WDT_OFF
DEFINE HIT1 = AUTO
DEFINE WRONG = AUTO
DEFINE AFTER = AUTO
DEFINE SEL = AUTO
LET HIT1 = 0
LET WRONG = 0
LET AFTER = 0
GOSUB FAR1
INC AFTER
LET SEL = 1
ON SEL GOSUB NEAR0 FAR1
INC AFTER
LET SEL = 0
ON SEL GOSUB FAR1 NEAR0
INC AFTER
IF HIT1 = 3 THEN GOSUB FAR1
INC AFTER
GOTO DONE
NEAR0: RETURN
ASM
 ORG 100h
ENDASM
CATCH1: INC WRONG
GOTO DONE
ASM
 ORG 300h
ENDASM
FAR1: INC HIT1
RETURN
DONE:
