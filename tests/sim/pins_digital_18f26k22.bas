' The 16F887 program on an 18F26K22, whose ANSELA..ANSELC sit below the access bank (F38h..): the
' start-up code reaches them through bank 15, and RB0 (AN12), RA0 (AN0) and RC7 (AN19) read 1.
' sim base pins_digital_16f887.bas
' sim stimuli pins_digital_16f887.bas
' sim drive RC7 = 1
' sim replace "DEVICE 16F887" with "DEVICE 18F26K22"
' sim replace "HIGH RD,0" with "INP RC,7\nIF RC.7 = 1 THEN HIGH RC,0"
' expect ram PB = 1
' expect ram PA = 1
' expect pin RC0 = 1
