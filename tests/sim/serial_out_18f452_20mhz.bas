' SEROUT of serial_out_16f84.bas on RD7 of an 18F452 at 20 MHz (the highest pin of the highest
' eight-bit port).
' sim base serial_out_16f84.bas
' sim replace "DEFINE DEVICE 16F84" with "DEFINE DEVICE 18F452"
' sim replace "XTAL 4" with "XTAL 20"
' sim replace "SEROUT RB,0" with "SEROUT RD,7"
' sim xtal 20
' sim replace "DONE: HIGH RB,1" with "QUIT: HIGH RB,1"
' sim stop QUIT
' expect serial RD7 9600 from START to QUIT = "Hi!\r\n" ~2%
' expect pin RD7 = 1
