' DATA, LOOKUP and LOOKDN of data_lookup_16f84.bas on an 18F4520: the constant lists are read
' with TBLRD from db bytes; the same values, and a key outside the list leaves the destination.
' sim base data_lookup_16f84.bas
' sim replace "DEFINE DEVICE = 16F84, WDT_OFF" with "DEFINE DEVICE = 18F4520, WDT_OFF"
' sim replace "GOTO DONE" with "GOTO OVER"
' sim replace "DONE:" with "OVER:"
' expect ram D1 = 10
' expect ram D2 = 255
' expect ram D3 = 5
' expect ram D4 = 65
' expect ram D5 = 72
' expect ram D6 = 105
' expect ram AGAIN = 10
' expect ram FROML = 65
' expect ram FROML2 = 72
' expect ram UP0 = 10
' expect ram UP2 = 30
' expect ram UPOUT = 77
' expect ram DN1 = 1
' expect ram DNLAST = 2
' expect ram DNOUT = 77
