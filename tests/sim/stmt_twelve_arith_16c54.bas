' Arithmetic on a 12-bit core, where byte "+" and "-" go through ERG (no addlw/sublw) and the
' multiplication and division reach $$SETUP and $$ADD16 by jumps and continuation jumps.
DEFINE DEVICE = 16C54, WDT_OFF
DEFINE PW = AUTO AS WORD
DEFINE QW = AUTO AS WORD
DEFINE FL = AUTO
DEFINE ZW = AUTO AS WORD
DEFINE BS = AUTO
DEFINE BF = AUTO
LET PW = 200
LET PW = PW * 200
LET QW = 300
LET QW = QW * 300
ERR FL
LET ZW = 1000 / 0
LET BS = 200
LET BS = BS + 100
ERR BF
' expect ram16 PW = 40000
' expect ram16 QW = 24464
' expect ram FL = 128
' expect ram16 ZW = 65535
' expect ram BS = 44
' expect ram BF = 128
