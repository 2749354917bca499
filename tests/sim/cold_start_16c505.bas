' The 16C505 is a 12-bit part with its oscillator calibration in the last word: as on every
' 12-bit part, that word's movlw runs first and hands the value over in W. Started as a 14-bit
' part (call 3FFh, bsf status,5) it would be refused by the assembler, and the bit it sets is the
' page bit there. gpsim has no 16C505; the 16F505 has its memory, pages and registers.
' The run calls a subroutine in the upper half of page 1 and waits once.
' sim processor p16f505
' expect ram HIT = 2
' expect ram AFTER = 3
' expect ram WRONG = 0
DEFINE DEVICE 16C505, IRC_OSC, MCLRE_OFF, WDT_OFF
XTAL 4
DEFINE HIT = AUTO
DEFINE AFTER = AUTO
DEFINE WRONG = AUTO
LET HIT = 0
LET AFTER = 0
LET WRONG = 0
GOSUB FAR1
INC AFTER
WAIT 1
INC AFTER
GOSUB FAR1
INC AFTER
GOTO DONE
ASM
 ORG 100h
ENDASM
CATCH1: INC WRONG
GOTO DONE
ASM
 ORG 300h
ENDASM
FAR1: INC HIT
RETURN
DONE:
