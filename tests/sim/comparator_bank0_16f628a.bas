' sim base comparator_bank1_16f877a.bas
' sim replace "16F877A, CMCFG2" with "16F628A, CMCFG0"
' The 16F628A keeps CMCON in bank 0 (1Fh).
' expect ram 0x1F = 0
' expect ram AA = 5
