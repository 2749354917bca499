' The keypad example of examples/ with "1" (row RB7, column RB1), "A" (RB5, RB2) and "F" (RB4,
' RB3) pressed in turn, each held for 50 ms: line 2 of the LCD shows each key once. The run ends
' after the third key is released.
' sim base ../../examples/keypad.bas
' sim replace "      GOTO SCAN" with "      IF COLUMN = 4 THEN GOTO DONE\n      GOTO SCAN\nDONE: END"
' sim pullup RB0 RB1 RB2 RB3
' sim key RB7 RB1 from SCAN + 10ms until SCAN + 60ms
' sim key RB5 RB2 from SCAN + 120ms until SCAN + 170ms
' sim key RB4 RB3 from SCAN + 230ms until SCAN + 280ms
' sim lcd 2x16 E=RD4 RS=RD5 D=RD0,RD1,RD2,RD3
' sim limit 2000000
' sim stop DONE
' expect lcd line 1 = "Keys:"
' expect lcd line 2 = "1AF"
' expect ram COLUMN = 4
