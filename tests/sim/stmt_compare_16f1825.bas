' Comparisons on the enhanced core (16F1825): the 16F84 program with its device changed.
' sim base stmt_compare_16f84.bas
' sim replace "DEVICE = 16F84" with "DEVICE = 16F1825"
' sim expectations stmt_compare_16f84.bas
