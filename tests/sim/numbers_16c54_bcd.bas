' Packed BCD of a word on a 12-bit core: two digits a byte, the lowest pair first.
' sim base numbers_16c54.bas
' sim replace "CONASC WV OUT" with "BINTOBCD WV OUT"
' expect ram OUT = 96h
' expect ram OUT+1 = 40h
' expect ram OUT+2 = 0
' expect ram OUT+3 = 0
' expect ram OUT+4 = 0
