' The shared division of div_mod_shared_16f877a.bas on a 18F452.
' sim base div_mod_shared_16f877a.bas
' sim replace "DEFINE DEVICE = 16F877A, WDT_OFF" with "DEFINE DEVICE = 18F452, WDT_OFF"
' expect ram16 Q1 = 9285
' expect ram16 R1 = 5
' expect ram16 R2 = 5
' expect ram16 Q2 = 9285
' expect ram16 WX = 1326
' expect ram16 R3 = 3
' expect ram16 Q4 = 65535
' expect ram16 R4 = 65000
' expect ram16 Q5 = 216
' expect ram16 R5 = 200
' expect ram BQ = 69
' expect ram16 R6 = 5
' expect ram16 Q7 = 0
' expect ram16 R7 = 5
' expect ram16 R8 = 2
