' INKEY on a 16F84 with the default table: each of the 16 keys of the 4 x 4 matrix (rows RB7..RB4,
' columns RB0..RB3, pulled up) is pressed alone in turn and returns its own code, "0" to "9" and
' "A" to "F"; key 16 (row 3, column 3) returns "F", not the no-key entry. With no key pressed
' INKEY returns entry 0, and the port's directions are as before the scan.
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
' expect ram NOKEY = 0
' expect ram K1 = 48
' expect ram K2 = 49
' expect ram K3 = 50
' expect ram K4 = 51
' expect ram K5 = 52
' expect ram K6 = 53
' expect ram K7 = 54
' expect ram K8 = 55
' expect ram K9 = 56
' expect ram K10 = 57
' expect ram K11 = 65
' expect ram K12 = 66
' expect ram K13 = 67
' expect ram K14 = 68
' expect ram K15 = 69
' expect ram K16 = 70
' expect ram TRISB = 0xFF
DEFINE DEVICE 16F84, WDT_OFF
DEFINE KEYS RB
DEFINE NOKEY = AUTO
DEFINE K1 = AUTO
DEFINE K2 = AUTO
DEFINE K3 = AUTO
DEFINE K4 = AUTO
DEFINE K5 = AUTO
DEFINE K6 = AUTO
DEFINE K7 = AUTO
DEFINE K8 = AUTO
DEFINE K9 = AUTO
DEFINE K10 = AUTO
DEFINE K11 = AUTO
DEFINE K12 = AUTO
DEFINE K13 = AUTO
DEFINE K14 = AUTO
DEFINE K15 = AUTO
DEFINE K16 = AUTO
INKEY NOKEY
P1: INKEY K1
P2: INKEY K2
P3: INKEY K3
P4: INKEY K4
P5: INKEY K5
P6: INKEY K6
P7: INKEY K7
P8: INKEY K8
P9: INKEY K9
P10: INKEY K10
P11: INKEY K11
P12: INKEY K12
P13: INKEY K13
P14: INKEY K14
P15: INKEY K15
P16: INKEY K16
P17:
DONE:
