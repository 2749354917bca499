' The serial module at 4 MHz: the same text, no byte before the module is ready.
' sim base lcd_serial_16f877a.bas
' sim replace "XTAL 20" with "XTAL 4"
' sim limit 4000000
' sim lcd 2x16 E=RC2 CLK=RC0 DAT=RC1
' expect lcd line 1 = "Serial module, 8"
' expect lcd line 2 = "-bit bus 42 \x02"
