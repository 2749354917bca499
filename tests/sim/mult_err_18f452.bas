' The program of mult_err_16f877a.bas on an 18F452.
' sim base mult_err_16f877a.bas
' sim replace "16F877A," with "18F452,"
' expect ram16 P1 = 65534
' expect ram E1 = 128
' expect ram16 P2 = 65535
' expect ram E2 = 0
' expect ram16 P3 = 0
' expect ram E3 = 128
' expect ram16 P4 = 65535
' expect ram E4 = 0
' expect ram16 P5 = 37856
' expect ram E5 = 128
' expect ram16 P6 = 0
' expect ram E6 = 0
