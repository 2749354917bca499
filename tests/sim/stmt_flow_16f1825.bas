' IF, FOR, GOSUB and GOTO on the enhanced core (16F1825): the 16F84 program with its device changed.
' sim base stmt_flow_16f84.bas
' sim replace "DEVICE = 16F84" with "DEVICE = 16F1825"
' expect ram CNT = 10
' expect ram IIEND = 11
' expect ram II = 6
' expect ram ONCE = 1
' expect ram16 WRAPN = 248
' expect ram CVAR = 6
' expect ram CEXP = 5
' expect ram16 WCNT = 512
' expect ram16 WW = 311
' expect ram16 WOFF = 61
' expect ram G1 = 2
' expect ram G2 = 1
' expect ram OUTR = 9
' expect ram INR = 2
' expect ram OGS = 3
' expect ram ELS = 1
