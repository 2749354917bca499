' INKEY of inkey_matrix_16f84.bas on an 18F4520: the scan drives LATB and TRISB, reads PORTB, and
' the codes come from the table bytes at $$KEYTB through TBLRD; the same codes for the 16 keys.
' sim base inkey_matrix_16f84.bas
' sim stimuli inkey_matrix_16f84.bas
' sim replace "DEFINE DEVICE 16F84, WDT_OFF" with "DEFINE DEVICE 18F4520, WDT_OFF"
' sim replace "DONE:" with "FIN:"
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
