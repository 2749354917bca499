' The double-word + and - program on the enhanced core: the copies in banks 1 to 3 go through
' BSR. Banks 2 and 3 hold SFRs up to 11Fh/19Fh there, so the results move 10h up into RAM.
' sim base dword_add_sub_16f877a.bas
' sim replace "DEVICE = 16F877A" with "DEVICE = 16F1825"
' sim replace "C9 = $110" with "C9 = $120"
' sim replace "C10 = $114" with "C10 = $124"
' sim replace "C11 = $118" with "C11 = $128"
' sim replace "C12 = $11C" with "C12 = $12C"
' sim replace "C13 = $190" with "C13 = $1A0"
' sim replace "C14 = $194" with "C14 = $1A4"
' sim replace "C15 = $198" with "C15 = $1A8"
' sim replace "C16 = $19C" with "C16 = $1AC"
' expect ram16 C1 = 0
' expect ram16 C1+2 = 256
' expect ram E1 = 0
' expect ram16 C2 = 0
' expect ram16 C2+2 = 0
' expect ram E2 = 128
' expect ram16 C3 = 1
' expect ram16 C3+2 = 0
' expect ram E3 = 128
' expect ram16 C4 = 22137
' expect ram16 C4+2 = 4660
' expect ram E4 = 0
' expect ram16 C5 = 65535
' expect ram16 C5+2 = 65535
' expect ram E5 = 128
' expect ram16 C6 = 0
' expect ram16 C6+2 = 0
' expect ram E6 = 0
' expect ram16 C7 = 0
' expect ram16 C7+2 = 65024
' expect ram E7 = 128
' expect ram16 C8 = 0
' expect ram16 C8+2 = 0
' expect ram E8 = 0
' expect ram16 C9 = 999
' expect ram16 C9+2 = 256
' expect ram E9 = 0
' expect ram16 C10 = 65535
' expect ram16 C10+2 = 65535
' expect ram E10 = 128
' expect ram16 C11 = 199
' expect ram16 C11+2 = 0
' expect ram E11 = 128
' expect ram16 C12 = 65534
' expect ram16 C12+2 = 256
' expect ram E12 = 0
' expect ram16 C13 = 4465
' expect ram16 C13+2 = 65281
' expect ram E13 = 128
' expect ram16 C14 = 1
' expect ram16 C14+2 = 0
' expect ram E14 = 0
' expect ram16 C15 = 254
' expect ram16 C15+2 = 511
' expect ram E15 = 0
' expect ram16 C16 = 256
' expect ram16 C16+2 = 0
' expect ram E16 = 128
' expect ram16 QB = 1
' expect ram16 QB+2 = 0
' expect ram EQ = 128
