' INKEY of inkey_matrix_16f84.bas on an 18F4520: the scan drives LATB and TRISB, reads PORTB, and
' the codes come from the table bytes at $$KEYTB through TBLRD; the same codes for the 16 keys.
' sim base inkey_matrix_16f84.bas
' sim replace "DEFINE DEVICE 16F84, WDT_OFF" with "DEFINE DEVICE 18F4520, WDT_OFF"
' sim replace "DONE:" with "FIN:"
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
' sim stop FIN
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
