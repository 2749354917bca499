' SEROUT of serial_out_16f84.bas at 2400 baud with a 20 MHz crystal
' sim base serial_out_16f84.bas
' sim replace "XTAL 4" with "XTAL 20"
' sim xtal 20
' sim replace ",9600," with ",2400,"
' sim stop DONE
' expect serial RB0 2400 from START to DONE = "Hi!\r\n" ~2%
