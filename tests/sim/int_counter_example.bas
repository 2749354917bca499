' The example program examples/int_counter.bas: after 21 edges on RB0 the count is 21 and the
' LEDs on RB4..RB7 show its low four bits (5: RB4 and RB6 lit). The endless display loop is left
' once the count and the shown value (5 * 16) are reached, so that the run can stop.
' sim base ../../examples/int_counter.bas
' sim replace "GOTO SHOW" with "IF COUNT < 21 THEN GOTO SHOW\nIF SHOWN <> 80 THEN GOTO SHOW\nGOTO DONE"
' sim replace "INTEND" with "INTEND\nDONE:"
' sim square RB0 1kHz from SHOW count 21
' expect ram16 COUNT = 21
' expect pin RB4 = 1
' expect pin RB5 = 0
' expect pin RB6 = 1
' expect pin RB7 = 0
