' Software SERIN on RC1 of a 16F1825 at 4 MHz, the program of serial_in_16f84.bas on port C: the
' wait-for group, two bytes, then a TIMEOUT that expires and sets bit 3 of ERR_.
' sim base serial_in_16f84.bas
' sim replace "DEVICE 16F84" with "DEVICE 16F1825"
' sim replace "READY: SERIN RB,1" with "READY: SERIN RC,1"
' sim replace "QUIET: SERIN RB,1" with "QUIET: SERIN RC,1"
' sim replace "DONE: HIGH RB,0" with "DONE: HIGH RC,0"
' sim serial RC1 9600 from READY = "xOxOKAB"
' sim expectations serial_in_16f84.bas
