' Number conversions on the enhanced core (16F1825): the 16F877A program with its device changed.
' sim base numbers_16f877a.bas
' sim replace "DEVICE = 16F877A" with "DEVICE = 16F1825"
' sim expectations numbers_16f877a.bas
