' The 16F84 program of stmt_arith_16f84.bas on an 18F452: the same values hold.
' Byte and 16-bit arithmetic on a 14-bit core: the byte fast path with its carry flag, the
' 16-bit routines with their error flag, left-to-right evaluation, INC/DEC carries and borrows.
DEFINE DEVICE = 18F452, WDT_OFF
DEFINE BA = AUTO
DEFINE BB = AUTO
DEFINE BSUM = AUTO
DEFINE FSUM = AUTO
DEFINE BDIF = AUTO
DEFINE FDIF = AUTO
DEFINE BOK = AUTO
DEFINE FOK = AUTO
DEFINE BLR = AUTO
DEFINE BLOW = AUTO
DEFINE F200 = AUTO
DEFINE F300 = AUTO
DEFINE P200 = AUTO AS WORD
DEFINE P300 = AUTO AS WORD
DEFINE QZERO = AUTO AS WORD
DEFINE RZERO = AUTO AS WORD
DEFINE QBIG = AUTO AS WORD
DEFINE RBIG = AUTO AS WORD
DEFINE Q7 = AUTO AS WORD
DEFINE R7 = AUTO AS WORD
DEFINE WINC = AUTO AS WORD
DEFINE WDEC = AUTO AS WORD
DEFINE WWRAP = AUTO AS WORD
DEFINE WLR = AUTO AS WORD
LET BA = 200
LET BB = 100
LET BSUM = BA + BB
ERR FSUM
LET BA = 5
LET BB = 10
LET BDIF = BA - BB
ERR FDIF
LET BOK = BB - BA
ERR FOK
LET BLR = 2 + 3 * 4
LET WLR = BA + BB * BA
LET BLOW = 300 - 100
LET P200 = 200
LET P200 = P200 * 200
ERR F200
LET P300 = 300
LET P300 = P300 * 300
ERR F300
LET QZERO = 1000 / 0
LET RZERO = 1000 MOD 0
LET QBIG = 65535 / 40000
LET RBIG = 65535 MOD 40000
LET Q7 = 1000 / 7
LET R7 = 1000 MOD 7
LET WINC = 255
INC WINC
LET WDEC = 256
DEC WDEC
LET WWRAP = 0
DEC WWRAP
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
