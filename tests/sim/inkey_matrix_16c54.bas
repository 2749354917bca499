' INKEY on a 12-bit core (16C54): DEFINE KEYS gives its own table (no key 200, key n 3 * n);
' the scan goes through tris and leaves the shadow as it was. The 16C54 has too little RAM for
' 16 results: each key's code is compared at once and GOOD counts the right ones.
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
' sim key RB4 RB0 from P13 until P14
' sim key RB4 RB1 from P14 until P15
' sim key RB4 RB2 from P15 until P16
' sim key RB4 RB3 from P16 until P17
' sim stop DONE
' expect ram NOKEY = 200
' expect ram GOOD = 16
' expect ram KV = 48
' expect ram RBTRIS_ = 0xFF
DEFINE DEVICE 16C54, WDT_OFF
DEFINE KEYS RB, 200, 3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 36, 39, 42, 45, 48
DEFINE NOKEY = AUTO
DEFINE KV = AUTO
DEFINE GOOD = AUTO
LET GOOD = 0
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
P13: INKEY KV
IF KV = 39 THEN INC GOOD
P14: INKEY KV
IF KV = 42 THEN INC GOOD
P15: INKEY KV
IF KV = 45 THEN INC GOOD
P16: INKEY KV
IF KV = 48 THEN INC GOOD
P17:
DONE:
