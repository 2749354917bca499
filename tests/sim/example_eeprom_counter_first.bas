' The example eeprom_counter.bas as programmed: EEDATA leaves 0 in cell 0, so the first start
' shows 1 on RB.0 alone.
' sim base ../../examples/eeprom_counter.bas
' expect ram SHOWN = 1
' expect pin RB0 = 1
' expect pin RB1 = 0
' expect pin RB7 = 0
