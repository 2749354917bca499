' The 18F452 program of define_banks_18f452.bas on an 18F4520: the same addresses and values.
' sim base define_banks_18f452.bas
' sim replace "DEFINE DEVICE = 18F452, WDT_OFF" with "DEFINE DEVICE = 18F4520, WDT_OFF"
' expect ram 0x120 = 55
' expect ram 0x121 = 55
' expect ram 0x1F0 = 77
' expect ram 0x1F1 = 76
' expect ram GOT = 55
' expect ram BOTH = 132
