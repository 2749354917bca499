' Packed BCD on an 18F452, whose incf changes the carry: the shift that carries the value's
' bits into the digits must keep it from byte to byte. A byte, a word and the largest word
' into bank 0, least significant first.
DEFINE DEVICE = 18F452, WDT_OFF
DEFINE B255 = AUTO
DEFINE B99 = AUTO
DEFINE WBIG = AUTO AS WORD
DEFINE W12K = AUTO AS WORD
DEFINE WMAX = AUTO AS WORD
DEFINE BCDB = AUTO (5)
DEFINE BCD99 = AUTO (5)
DEFINE BCDW = AUTO (5)
DEFINE BCDK = AUTO (5)
DEFINE BCDM = AUTO (5)
LET B255 = 255
LET B99 = 99
LET WBIG = 40321
LET W12K = 12345
LET WMAX = 65535
BINTOBCD B255 BCDB
BINTOBCD B99 BCD99
BINTOBCD WBIG BCDW
BINTOBCD W12K BCDK
BINTOBCD WMAX BCDM
' expect ram BCDB = 55h
' expect ram BCDB+1 = 02h
' expect ram BCD99 = 99h
' expect ram BCD99+1 = 0
' expect ram BCDW = 21h
' expect ram BCDW+1 = 03h
' expect ram BCDW+2 = 04h
' expect ram BCDK = 45h
' expect ram BCDK+1 = 23h
' expect ram BCDK+2 = 01h
' expect ram BCDM = 35h
' expect ram BCDM+1 = 55h
' expect ram BCDM+2 = 06h
