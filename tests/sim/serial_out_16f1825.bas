' Software SEROUT on RC0 of a 16F1825 at 9600 baud and 4 MHz, the program of serial_out_16f84.bas
' on port C.
' sim base serial_out_16f84.bas
' sim replace "DEVICE 16F84" with "DEVICE 16F1825"
' sim replace "SEROUT RB,0" with "SEROUT RC,0"
' sim replace "HIGH RB,1" with "HIGH RC,1"
' sim stop DONE
' expect serial RC0 9600 from START to DONE = "Hi!\r\n" ~2%
' expect pin RC0 = 1
