' INKEY with the LCD on the same port (16F84, 4 MHz): the module's D4-D7 share the columns RB0-RB3,
' E is RB4 and RS RB5, so only the rows RB7, RB6 and RB5 are scanned and RB4 stays low. Each of
' the twelve keys gives its own code, and the text written before and after the scans shows that
' the module saw no strobe while the keys were read.
' sim lcd 2x16 E=RB4 RS=RB5 D=RB0,RB1,RB2,RB3
' sim pullup RB0 RB1 RB2 RB3
' sim key RB7 RB0 from P1 until P2
' sim key RB7 RB1 from P2 until P3
' sim key RB7 RB2 from P3 until P4
' sim key RB7 RB3 from P4 until P5
' sim key RB6 RB0 from P5 until P6
' sim key RB6 RB1 from P6 until P7
' sim key RB6 RB2 from P7 until P8
' sim key RB6 RB3 from P8 until P9
' sim key RB5 RB0 from P9 until P10
' sim key RB5 RB1 from P10 until P11
' sim key RB5 RB2 from P11 until P12
' sim key RB5 RB3 from P12 until P13
' sim stop DONE
' sim limit 4000000
' expect ram NOKEY = 200
' expect ram GOOD = 12
' expect ram KV = 36
' expect lcd line 1 = "KEYS  12"
' expect lcd line 2 = "LAST  36"
DEFINE DEVICE = 16F84, WDT_OFF
DEFINE KEYS RB, 200, 3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 36
DEFINE NOKEY = AUTO
DEFINE KV = AUTO
DEFINE GOOD = AUTO
LET GOOD = 0
LCDINIT RB 2 16
LCDWRITE 1 1 "KEYS "
INKEY NOKEY
P1: INKEY KV
IF KV = 3 THEN INC GOOD
P2: INKEY KV
IF KV = 6 THEN INC GOOD
P3: INKEY KV
IF KV = 9 THEN INC GOOD
P4: INKEY KV
IF KV = 12 THEN INC GOOD
P5: INKEY KV
IF KV = 15 THEN INC GOOD
P6: INKEY KV
IF KV = 18 THEN INC GOOD
P7: INKEY KV
IF KV = 21 THEN INC GOOD
P8: INKEY KV
IF KV = 24 THEN INC GOOD
P9: INKEY KV
IF KV = 27 THEN INC GOOD
P10: INKEY KV
IF KV = 30 THEN INC GOOD
P11: INKEY KV
IF KV = 33 THEN INC GOOD
P12: INKEY KV
IF KV = 36 THEN INC GOOD
P13: LCDWRITE 0 0 GOOD
LCDWRITE 2 1 "LAST " KV
DONE: GOTO DONE
