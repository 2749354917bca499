' Packed BCD into bank 1 of a 12F509, where every AUTO array lies (DIGW at 10h of bank 1, 30h):
' the digits of a word and of a byte, and a LET into bank 0 afterwards, which must find bank 0
' selected again. The bank-1 bytes are read by address.
DEFINE DEVICE = 12F509, WDT_OFF
DEFINE WV = AUTO AS WORD
DEFINE BV = AUTO
DEFINE LAST = AUTO
DEFINE DIGW = AUTO (5)
DEFINE DIGB = $38
LET WV = 30507
LET BV = 200
BINTOBCD WV DIGW
BINTOBCD BV DIGB
LET LAST = 77
' expect ram 0x30 = 07h
' expect ram 0x31 = 05h
' expect ram 0x32 = 03h
' expect ram 0x38 = 0
' expect ram 0x39 = 02h
' expect ram LAST = 77
