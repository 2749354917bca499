' DATA tables across pages on the enhanced core (16F1709): the 16F877A program with its device changed.
' sim base data_tables_paged_16f877a.bas
' sim replace "DEVICE = 16F877A" with "DEVICE = 16F1709"
' expect ram R0 = 100
' expect ram R8 = 108
' expect ram R9 = 109
' expect ram R19 = 119
' expect ram RNEXT = 120
' expect ram 0xA0 = 200
' expect ram 0xAA = 210
' expect ram 0xAC = 212
' expect ram 0xB7 = 223
' expect ram LDN = 23
' expect ram FILL = 47
' expect ram AFTER = 3
