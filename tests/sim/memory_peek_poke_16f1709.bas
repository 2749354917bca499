' PEEK and POKE through FSR in every bank on the enhanced core (16F1709): the 16F877A program with its device changed.
' sim base memory_peek_poke_16f877a.bas
' sim replace "DEVICE = 16F877A" with "DEVICE = 16F1709"
' sim expectations memory_peek_poke_16f877a.bas
