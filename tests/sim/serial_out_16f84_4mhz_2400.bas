' SEROUT of serial_out_16f84.bas at 2400 baud with a 4 MHz crystal
' sim base serial_out_16f84.bas
' sim replace ",9600," with ",2400,"
' sim stop DONE
' expect serial RB0 2400 from START to DONE = "Hi!\r\n" ~2%
