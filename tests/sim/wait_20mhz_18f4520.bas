' The 20 MHz WAIT and DELAY of wait_20mhz_18f452.bas on an 18F4520: the same cycle counts.
' sim base wait_20mhz_18f452.bas
' sim replace "DEFINE DEVICE = 18F452, WDT_OFF" with "DEFINE DEVICE = 18F4520, WDT_OFF"
' expect cycles START MID = 499200..499240
' expect cycles MID STOP = 50400..50440
' expect cycles STOP LONG = 4992000..4992060
' sim limit 6000000
