' The 18F452 program of data_read_18f452.bas on an 18F4520: the same values.
' sim base data_read_18f452.bas
' sim replace "DEFINE DEVICE = 18F452, WDT_OFF" with "DEFINE DEVICE = 18F4520, WDT_OFF"
' expect ram D1 = 10
' expect ram D2 = 255
' expect ram D6 = 105
' expect ram AGAIN = 10
' expect ram FROML = 65
' expect ram FROML2 = 72
' expect ram FILL = 1
' expect ram E1 = 201
' expect ram E3 = 203
' expect ram LAST = 99
