' Double-word arithmetic on the enhanced core (16F1709): the 16F877A program with its device changed.
' sim base stmt_arith32_16f877a.bas
' sim replace "DEVICE = 16F877A" with "DEVICE = 16F1709"
' expect ram16 DSUM = 38928
' expect ram16 DSUM+2 = 2
' expect ram16 DDIF = 30000
' expect ram16 DDIF+2 = 0
' expect ram FDIF = 0
' expect ram16 DNEG = 35536
' expect ram16 DNEG+2 = 65535
' expect ram FNEG = 128
' expect ram16 DMUL = 37856
' expect ram16 DMUL+2 = 4
' expect ram FMUL = 0
' expect ram16 DOVF = 0x8600
' expect ram16 DOVF+2 = 0xA13B
' expect ram FOVF = 128
' expect ram16 DQUO = 14285
' expect ram16 DQUO+2 = 0
' expect ram16 DREM = 5
' expect ram16 DREM+2 = 0
' expect ram16 DAND = 34464
' expect ram16 DAND+2 = 0
' expect ram16 DOR = 34465
' expect ram16 DOR+2 = 1
' expect ram16 DXOR = 31071
' expect ram16 DXOR+2 = 65534
' expect ram16 DMIX = 16965
' expect ram16 DMIX+2 = 15
' expect ram16 DQZ = 65535
' expect ram16 DQZ+2 = 65535
