' Packed BCD of the same word on the 12F509.
' sim base numbers_12f509.bas
' sim replace "CONASC WV ASC" with "BINTOBCD WV ASC"
' expect ram ASC = 07h
' expect ram ASC+1 = 05h
' expect ram ASC+2 = 03h
' expect ram ASC+3 = 0
' expect ram ASC+4 = 0
