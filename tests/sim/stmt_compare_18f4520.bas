' The 16F84 program of stmt_compare_16f84.bas on an 18F4520: the same results hold.
' sim base stmt_compare_16f84.bas
' sim replace "DEFINE DEVICE = 16F84, WDT_OFF" with "DEFINE DEVICE = 18F4520, WDT_OFF"
' Every comparison operator at its boundaries: each result byte collects bit 0 when the left
' value is one above the right, bit 1 when they are equal, bit 2 when it is one below.
' 8 bits inline and through the general path (an expression on the right), 16 bits across a
' high-byte boundary (256 against 255 and 257).
' expect ram EQ8 = 2
' expect ram NE8 = 5
' expect ram LT8 = 4
' expect ram GT8 = 1
' expect ram LE8 = 6
' expect ram GE8 = 3
' expect ram EQ8E = 2
' expect ram NE8E = 5
' expect ram LT8E = 4
' expect ram GT8E = 1
' expect ram LE8E = 6
' expect ram GE8E = 3
' expect ram EQ16 = 2
' expect ram NE16 = 5
' expect ram LT16 = 4
' expect ram GT16 = 1
' expect ram LE16 = 6
' expect ram GE16 = 3
