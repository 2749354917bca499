' A timer-0 clock beside WAIT in the main loop: with a save area the main program runs with
' interrupts on, so ten WAIT 100 see all their ticks of 1.024 ms (256 x 4 cycles): at least the
' 977 of one second, a few more for the cycles the routine takes from the waits.
' sim stop DONE
' expect ram16 TICKS = 977..1100
' expect ram LOOPS = 10
DEFINE DEVICE = 16F84, WDT_OFF
XTAL 4
DEFINE SAVE = AUTO (14)
DEFINE STACK = SAVE
DEFINE TICKS = AUTO AS WORD
DEFINE LOOPS = AUTO
INTERRUPT TICK, LH
LET TICKS = 0
LET LOOPS = 0
LET OPTION_REG = %11010001
RES T0IF
SET T0IE
SET GIE
MAIN: WAIT 100
INC LOOPS
IF LOOPS < 10 THEN GOTO MAIN
RES GIE
DONE: END
TICK: INTPROC
RES T0IF
INC TICKS
INTEND
