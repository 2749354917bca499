' pulsin_raw_unit_16f84.bas on a 12-bit core with two pages (12F509, 4 MHz): passes of 12
' cycles, 166.7 in 2000 us.
' sim base pulsin_raw_unit_16f84.bas
' sim replace "DEVICE 16F84" with "DEVICE 12F509"
' sim pulse GP0 = 1 at START + 200us width 2000us
' sim pulse GP1 = 0 at M1 + 300us width 2000us
' expect ram16 RAW = 166..168
' expect ram16 USEC = 1990..2010
