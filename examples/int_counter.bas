' Interrupt-driven counter: every rising edge on RB0/INT adds one to COUNT, and the main program
' shows the low four bits of the count on the LEDs of RB4..RB7 (RB.4 = bit 0).
' Device: PIC16F84, crystal 4 MHz. Wiring: pulse source (button with pull-up and debounce, or a
' signal) on RB0; LEDs with series resistors from RB4..RB7 to ground.
DEFINE DEVICE = 16F84, WDT_OFF
XTAL 4
DEFINE COUNT = AUTO AS WORD
DEFINE SHOWN = AUTO
INTERRUPT EDGE, LH
LET COUNT = 0
TRIS RB, 15
RES INTF
SET INTE
SET GIE
SHOW: LET SHOWN = COUNT AND 15
LET SHOWN = SHOWN * 16
OUTPUT RB, SHOWN
GOTO SHOW
' the routine: one more edge
EDGE: INTPROC
INC COUNT
RES INTF
INTEND
