' The digit values of a byte on a 12-bit core; the two bytes above stay as they were.
' sim base numbers_16c54.bas
' sim replace "DEFINE OUT = $1A" with "DEFINE OUT = $1A\nDEFINE O3 = $1D\nDEFINE O4 = $1E"
' sim replace "CONASC WV OUT" with "LET O3 = 77\nLET O4 = 88\nCONDEZ BV OUT"
' expect ram OUT = 7
' expect ram OUT+1 = 0
' expect ram OUT+2 = 2
' expect ram OUT+3 = 77
' expect ram OUT+4 = 88
