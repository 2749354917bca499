' Double-word arithmetic on the enhanced core (16F1825): the 16F877A program with its device changed.
' sim base stmt_arith32_16f877a.bas
' sim replace "DEVICE = 16F877A" with "DEVICE = 16F1825"
' sim expectations stmt_arith32_16f877a.bas
