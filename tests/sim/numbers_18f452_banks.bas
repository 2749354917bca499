' Packed BCD on an 18F452 into bank 1 and across the line between banks 1 and 2: FSR0 takes
' the whole address of the digits.
DEFINE DEVICE = 18F452, WDT_OFF
DEFINE B255 = AUTO
DEFINE WBIG = AUTO AS WORD
DEFINE WMAX = AUTO AS WORD
DEFINE BCDB = $1A0
DEFINE BCDW = $1A8
DEFINE BCDX = $1FE
LET B255 = 255
LET WBIG = 40321
LET WMAX = 65535
BINTOBCD B255 BCDB
BINTOBCD WBIG BCDW
BINTOBCD WMAX BCDX
' expect ram 0x1A0 = 55h
' expect ram 0x1A1 = 02h
' expect ram 0x1A8 = 21h
' expect ram 0x1A9 = 03h
' expect ram 0x1AA = 04h
' expect ram 0x1FE = 35h
' expect ram 0x1FF = 55h
' expect ram 0x200 = 06h
