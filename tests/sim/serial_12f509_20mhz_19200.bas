' The program of serial_12f509.bas at 19200 baud with a 20 MHz crystal
' sim base serial_12f509.bas
' sim replace "XTAL 4" with "XTAL 20"
' sim xtal 20
' sim replace "SEROUT GP_,0,2400,\"O\"" with "SEROUT GP_,0,19200,\"O\""
' sim replace "SERIN GP_,1,2400," with "SERIN GP_,1,19200,"
' sim replace "SEROUT GP_,0,2400,BIN" with "SEROUT GP_,0,19200,BIN"
' sim serial GP1 19200 from READY = "K"
' sim stop DONE
' expect serial GP0 19200 from START to DONE = "OK" ~2%
' expect ram BIN = 75
