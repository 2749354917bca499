' running_light.bas: a running light on a PIC12F509 (12-bit core), internal 4 MHz oscillator.
' Wiring: LEDs with 330 Ohm from GP0, GP1, GP2 and GP4 to ground; a push button from GP3 to ground
' with a 10 kOhm pull-up to +5 V (GP3 is an input only; MCLR is off so that it is free).
' In BASIC the GPIO port is called RB. The light steps GP0, GP1, GP2, GP4 and round again every
' 200 ms; while the button is held it stands still. T0CS_INT: timer 0 counts the clock, since with
' its default (the T0CKI input) GP2 is the timer's input and lights nothing.
DEFINE DEVICE 12F509, IRC_OSC, MCLRE_OFF, WDT_OFF, T0CS_INT
XTAL 4
DEFINE STEP = AUTO
DEFINE LEDS = AUTO

TRIS RB = 8
LET STEP = 0
AGAIN: LOOKUP LEDS STEP 1 2 4 16
       LET RB = LEDS
       WAIT 200
       IF RB.3 = 0 THEN GOTO AGAIN
       INC STEP
       IF STEP = 4 THEN LET STEP = 0
       GOTO AGAIN
