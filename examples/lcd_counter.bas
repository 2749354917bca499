' Hello on a character LCD, with a counter that goes up twice a second.
' Device: PIC16F84, 4 MHz crystal.
' Wiring: a 2x16 HD44780 module on port B, 4-bit bus: D4-D7 on RB0-RB3, E on RB4, RS on RB5,
' R/W to ground; contrast from a 10 kOhm potentiometer.
DEFINE DEVICE = 16F84, WDT_OFF
XTAL 4
DEFINE COUNT = AUTO AS WORD
LCDINIT RB 2 16
LCDWRITE 1 1 "Hello, world!"
LET COUNT = 0
AGAIN: LCDWRITE 2 1 "Count:" COUNT
WAIT 500
LET COUNT = COUNT + 1
GOTO AGAIN
