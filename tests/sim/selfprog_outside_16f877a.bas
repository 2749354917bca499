' Mode 1 on a 16F877A: the loader lies outside the program (put there before, e.g. by the
' programmer), so the cold start jumps far to $SPBIOSX and SELFPROG to $$SPBIOS. A stub in the
' last page stands in for that loader: its cold-start entry counts and goes back to $_COLDY; the
' run stops where SELFPROG enters it, after the program's first statement.
' sim stop $$SPBIOS
' expect ram STUBS = 1
' expect ram XV = 1
' expect ram PCLATH = 18h
DEFINE DEVICE = 16F877A, XT_OSC, WDT_OFF
$SELFPRG 1, 6, 7
DEFINE XV = AUTO
DEFINE STUBS = AUTO
LET XV = 1
SELFPROG
LET XV = XV + 1
GOTO FIN
ASM
 ORG 1F00h
$SPBIOSX incf STUBS,f
 ljmp $_COLDY
$$SPBIOS nop
ENDASM
FIN:
