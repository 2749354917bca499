' The program of mult_low_16f877a.bas on an 18F452, where the hardware multiplier forms the
' product.
' sim base mult_low_16f877a.bas
' sim replace "16F877A," with "18F452,"
' expect ram16 P1 = 0
' expect ram16 P2 = 0
' expect ram16 P3 = 54321
' expect ram16 P4 = 54321
' expect ram16 P5 = 1
' expect ram16 P6 = 65534
' expect ram16 P7 = 65534
' expect ram16 P8 = 65535
' expect ram16 P9 = 59836
' expect ram16 P10 = 60000
' expect ram16 P11 = 65535
' expect ram16 P12 = 0
