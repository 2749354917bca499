' SEROUT of serial_out_16f84.bas at 9600 baud with a 20 MHz crystal
' sim base serial_out_16f84.bas
' sim replace "XTAL 4" with "XTAL 20"
' sim xtal 20
' sim stop DONE
' expect serial RB0 9600 from START to DONE = "Hi!\r\n" ~2%
