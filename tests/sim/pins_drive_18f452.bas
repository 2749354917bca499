' HIGH, LOW, REVERS and TOGGLE reach the pins of an 18F452, whose ports lie at F80h..
' sim base pins_drive_14bit.bas
' sim replace "HIGH RB,0" with "DEFINE DEVICE 18F452, WDT_OFF\nHIGH RB,0"
' expect pin RB0 = 1
' expect pin RB1 = 0
' expect pin RB2 = 1
' expect pin RB3 = 1
