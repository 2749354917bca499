' Pulse echo with a beep: a 16F84 at 4 MHz measures a high pulse on RB0 (PULS_IN, in
' microseconds), beeps 1 kHz for 100 ms on RB1 (a piezo to ground) and then repeats the pulse
' on RB2 with PULSOUT (units of 10 us). Wiring: pulse source on RB0, piezo on RB1, scope on RB2.
DEFINE DEVICE 16F84, WDT_OFF
DEFINE WIDTH = AUTO AS WORD
DEFINE UNITS = AUTO AS WORD
XTAL 4
LOW RB,1
LOW RB,2
MEASURE: PULS_IN RB,0,1,WIDTH
LET UNITS = WIDTH / 10
BEEP: SOUND RB,1,1000,100
ECHO: PULSOUT RB,2,UNITS
WAIT 1
