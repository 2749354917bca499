' The program of serial_12f509.bas at 9600 baud with a 20 MHz crystal
' sim base serial_12f509.bas
' sim replace "XTAL 4" with "XTAL 20"
' sim xtal 20
' sim replace "SEROUT GP_,0,2400,\"O\"" with "SEROUT GP_,0,9600,\"O\""
' sim replace "SERIN GP_,1,2400," with "SERIN GP_,1,9600,"
' sim replace "SEROUT GP_,0,2400,BIN" with "SEROUT GP_,0,9600,BIN"
' sim serial GP1 9600 from READY = "K"
' sim stop DONE
' expect serial GP0 9600 from START to DONE = "OK" ~2%
' expect ram BIN = 75
