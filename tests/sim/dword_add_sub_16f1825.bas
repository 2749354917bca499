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
' sim expectations dword_add_sub_16f877a.bas
