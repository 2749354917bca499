' PCKEYOUT makes the 16F84 a PS/2 keyboard on RB0 (clock) and RB1 (data), both pulled up: the
' host reads each frame at the falling clock edges (start 0, eight data bits from bit 0, odd
' parity, stop 1). A byte variable and a variable bit number go the same way.
' sim ps2 CLK=RB0 DATA=RB1
' sim stop DONE
' expect ps2 out = 1C F0 1C 5A 00 FF
' the clock is low for 2 timing units of 20 us and the 8 cycles that call the wait and release it
' expect pulse RB0 0 = 48us ~2us
DEFINE DEVICE 16F84, WDT_OFF
DEFINE KEYB = AUTO
DEFINE DBIT = AUTO
LET KEYB = $5A
LET DBIT = 1
PCKEYOUT RB, 0, 1, $1C, $F0, $1C
PCKEYOUT RB, 0, DBIT, KEYB, 0, 255
DONE:
