' The program's own analog selection stands: with ANSELH63 RB0 (AN12) stays analog and reads 0
' although it is held high, while RA0 is digital.
' sim base pins_digital_16f887.bas
' sim stimuli pins_digital_16f887.bas
' sim replace "LVP_OFF" with "LVP_OFF, ANSELH63"
' expect ram PB = 0
' expect ram PA = 1
