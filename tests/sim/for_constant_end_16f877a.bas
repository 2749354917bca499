' FOR loops with a constant end, which NEXT compares as a literal: ends at 0, FFh and FFFFh
' (the control variable wraps after the last pass), a word loop across the high-byte step, an
' end with an offset, a control variable in bank 1, and ARG4 left as the loop found it.
' expect ram N0 = 1
' expect ram NFF = 6
' expect ram V8W = 0
' expect ram NW = 6
' expect ram16 VW = 0
' expect ram16 NSTEP = 12
' expect ram NOFF = 9
' expect ram NB1 = 4
' expect ram B1V = 5
' expect ram KEPT = 77
DEFINE DEVICE = 16F877A, WDT_OFF
DEFINE V8 = AUTO
DEFINE VW = AUTO AS WORD
DEFINE VS = AUTO AS WORD
DEFINE N0 = AUTO
DEFINE NFF = AUTO
DEFINE NW = AUTO
DEFINE NSTEP = AUTO AS WORD
DEFINE NOFF = AUTO
DEFINE NB1 = AUTO
DEFINE KEPT = AUTO
DEFINE V8W = AUTO
DEFINE B1V = $E0
LET N0 = 0
FOR V8 = 0 TO 0
INC N0
NEXT V8
LET NFF = 0
FOR V8 = 250 TO 255
INC NFF
NEXT V8
LET V8W = V8
LET NW = 0
FOR VW = 65530 TO 65535
INC NW
NEXT VW
LET NSTEP = 0
FOR VS = 250 TO 261
INC NSTEP
NEXT VS
LET NOFF = 0
FOR V8 = 1 TO 10 - 1
INC NOFF
NEXT V8
LET NB1 = 0
FOR B1V = 1 TO 4
INC NB1
NEXT B1V
ASM
 movlw 77
 movwf ARG4
ENDASM
FOR V8 = 1 TO 3
NEXT V8
ASM
 movf ARG4,w
 movwf KEPT
ENDASM
