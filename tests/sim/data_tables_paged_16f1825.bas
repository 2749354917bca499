' DATA tables across pages on the enhanced core (16F1825): the 16F877A program with its device changed.
' sim base data_tables_paged_16f877a.bas
' sim replace "DEVICE = 16F877A" with "DEVICE = 16F1825"
' sim expectations data_tables_paged_16f877a.bas
