' Byte and word arithmetic on the enhanced core (16F1709): the 16F84 program with its device changed.
' sim base stmt_arith_16f84.bas
' sim replace "DEVICE = 16F84" with "DEVICE = 16F1709"
' expect ram BSUM = 44
' expect ram FSUM = 128
' expect ram BDIF = 251
' expect ram FDIF = 128
' expect ram BOK = 5
' expect ram FOK = 0
' expect ram BLR = 20
' expect ram16 WLR = 75
' expect ram BLOW = 200
' expect ram16 P200 = 40000
' expect ram F200 = 0
' expect ram16 P300 = 24464
' expect ram F300 = 128
' expect ram16 QZERO = 65535
' expect ram16 RZERO = 1000
' expect ram16 QBIG = 1
' expect ram16 RBIG = 25535
' expect ram16 Q7 = 142
' expect ram16 R7 = 6
' expect ram16 WINC = 256
' expect ram16 WDEC = 255
' expect ram16 WWRAP = 65535
