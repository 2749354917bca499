' Byte and word arithmetic on the enhanced core (16F1709): the 16F84 program with its device changed.
' sim base stmt_arith_16f84.bas
' sim replace "DEVICE = 16F84" with "DEVICE = 16F1709"
' sim expectations stmt_arith_16f84.bas
