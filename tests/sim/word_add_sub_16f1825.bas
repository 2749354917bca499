' Word + and - across banks on the enhanced core (16F1825): the 16F877A program with its device changed.
' sim base word_add_sub_16f877a.bas
' sim replace "DEVICE = 16F877A" with "DEVICE = 16F1825"
' sim expectations word_add_sub_16f877a.bas
