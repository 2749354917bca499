' The keypad example of examples/ with key "6" (row RB6, column RB2) held: the LEDs on RA0..RA3
' show 6 after the first scan.
' sim base ../../examples/keypad.bas
' sim replace "GOTO SCAN" with "DONE: GOTO SCAN"
' sim pullup RB0 RB1 RB2 RB3
' sim key RB6 RB2
' sim stop DONE
' expect ram KEY = 54
' expect ram LAST = 6
' expect pin RA0 = 0
' expect pin RA1 = 1
' expect pin RA2 = 1
' expect pin RA3 = 0
