' The keypad example moved to a 16F887, whose matrix columns RB0..RB3 are A/D inputs AN12, AN10,
' AN8 and AN9 at power-on: the keys and the LCD on port D behave as on the 16F877A.
' sim base ../../examples/keypad.bas
' sim replace "DEVICE 16F877A" with "DEVICE 16F887"
' sim replace "      GOTO SCAN" with "      IF COLUMN = 4 THEN GOTO DONE\n      GOTO SCAN\nDONE: END"
' sim stimuli example_keypad.bas
' sim limit 2000000
' sim stop DONE
' expect lcd line 1 = "Keys:"
' expect lcd line 2 = "1AF"
' expect ram COLUMN = 4
