' Decimal conversion on a 12-bit core (no addlw, a two-level stack): the ASCII digits of a word,
' leading zeros as blanks. The variants numbers_16c54_*.bas convert the same values otherwise.
DEFINE DEVICE = 16C54, WDT_OFF
DEFINE WV = AUTO AS WORD
DEFINE BV = AUTO
DEFINE OUT = $1A
LET WV = 4096
LET BV = 207
CONASC WV OUT
' expect ram OUT = 36h
' expect ram OUT+1 = 39h
' expect ram OUT+2 = 30h
' expect ram OUT+3 = 34h
' expect ram OUT+4 = 20h
