' BITPOS into words of an 18F452 that need a bank selection: bank 0 above 7Fh, bank 1. The bit
' number picks the byte; the other byte keeps its value. Each case once below bit 8, once above;
' bank 1 is selected before each bank-0 case, so the bank selection must not be skipped with
' the store it belongs to.
DEFINE DEVICE = 18F452, WDT_OFF
DEFINE WA = $0A2 AS WORD
DEFINE WB = $0A6 AS WORD
DEFINE WC = $1A4 AS WORD
DEFINE WD = $1A8 AS WORD
DEFINE NB = AUTO
LET WA = $AA55
LET WB = $AA55
LET WC = $AA55
LET WD = $AA55
BITPOS WA 9
LET WD = $AA55
BITPOS WB 3
LET NB = 15
BITPOS WC NB
BITPOS WD 0
' expect ram16 0x0A2 = 0x0255
' expect ram16 0x0A6 = 0xAA08
' expect ram16 0x1A4 = 0x8055
' expect ram16 0x1A8 = 0xAA01
