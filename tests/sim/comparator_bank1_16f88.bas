' sim base comparator_bank1_16f877a.bas
' sim replace "16F877A, CMCFG2" with "16F88, CMCFG0"
' The 16F88 keeps CMCON in bank 1 too; mode 0 (comparators reset, outputs low) replaces the
' power-on 7.
' expect ram 0x9C = 0
' expect ram AA = 5
