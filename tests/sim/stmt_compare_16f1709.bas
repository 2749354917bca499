' Comparisons on the enhanced core (16F1709): the 16F84 program with its device changed.
' sim base stmt_compare_16f84.bas
' sim replace "DEVICE = 16F84" with "DEVICE = 16F1709"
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
