' The port written and read as a byte alone on an 18F4520: PORTB, not the RAM byte at 6.
' sim base port_byte_18f4520.bas
' sim replace "IF RB.3 = 0 THEN LET LOWBIT = 1\nIF RB.7 = 1 THEN LET HIGHBIT = 1\nIF RB = 165 THEN LET SAME = 1\n" with ""
' expect pin RB0 = 1
' expect pin RB1 = 0
' expect pin RB5 = 1
' expect ram BACK = 165
