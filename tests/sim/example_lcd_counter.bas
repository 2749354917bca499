' examples/lcd_counter.bas as it is, stopped after its third pass: the greeting on line 1 and
' the counter, right-aligned in five places, on line 2; three half seconds have passed.
' sim base ../../examples/lcd_counter.bas
' sim replace "GOTO AGAIN" with "IF COUNT = 3 THEN GOTO SHOWN\nGOTO AGAIN\nSHOWN:"
' sim stop SHOWN
' sim limit 5000000
' sim lcd 2x16 E=RB4 RS=RB5 D=RB0,RB1,RB2,RB3
' expect lcd line 1 = "Hello, world!"
' expect lcd line 2 = "Count:    2"
' expect cycles AGAIN SHOWN = 1480000..1560000
