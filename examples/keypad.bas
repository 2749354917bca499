' Reads a 4 x 4 key matrix and shows the last key pressed as its code on port A's LEDs
' (the low four bits: "0".."9" give 0..9, "A".."F" give 1..6 after the AND).
' Device 16F84, crystal 4 MHz. Matrix on port B: rows to RB7 (keys 0-3), RB6 (4-7), RB5 (8-B),
' RB4 (C-F); columns to RB0..RB3, each with a 10 kOhm pull-up to +5 V. LEDs with 330 Ohm from
' RA0..RA3 to ground.
DEFINE DEVICE 16F84, XT_OSC, WDT_OFF
DEFINE KEYS RB
DEFINE KEY = AUTO
DEFINE LAST = AUTO
LET LAST = 0
TRIS RA = 0
SCAN: INKEY KEY
IF KEY = 0 THEN GOTO SHOW
LET LAST = KEY AND 15
SHOW: LET RA = LAST
GOTO SCAN
