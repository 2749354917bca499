' The example eeprom_counter.bas, started with 41 starts already counted in the EEPROM: it counts
' the 42nd, reads the cell back and shows 42 (00101010b) on RB.0-RB.7.
' sim base ../../examples/eeprom_counter.bas
' sim replace "EEDATA(0) 0" with "EEDATA(0) 41"
' expect ram COUNT = 42
' expect ram SHOWN = 42
' expect pin RB0 = 0
' expect pin RB1 = 1
' expect pin RB3 = 1
' expect pin RB5 = 1
' expect pin RB7 = 0
' expect ram TRISB = 0
