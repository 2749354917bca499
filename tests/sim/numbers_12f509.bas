' The ASCII digits and the packed BCD of a word on a 12F509, whose fsr also selects the RAM
' bank: the routines leave it on bank 0, so the stores after them reach the bank-0 bytes.
DEFINE DEVICE = 12F509, WDT_OFF
DEFINE WV = AUTO AS WORD
DEFINE ASC = $1B
LET WV = 30507
CONASC WV ASC
' expect ram ASC = 37h
' expect ram ASC+1 = 30h
' expect ram ASC+2 = 35h
' expect ram ASC+3 = 30h
' expect ram ASC+4 = 33h
