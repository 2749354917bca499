' FOR loops with word ends in banks 1 to 3 on the enhanced core (16F1825): the 16F877A program with its device changed.
' sim base for_word_end_banks_16f877a.bas
' sim replace "DEVICE = 16F877A" with "DEVICE = 16F1825"
' sim expectations for_word_end_banks_16f877a.bas
