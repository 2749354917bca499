' SERIN of serial_in_16f84.bas on RD1 of an 18F452 at 20 MHz.
' sim base serial_in_16f84.bas
' sim replace "DEFINE DEVICE 16F84, WDT_OFF" with "DEFINE DEVICE 18F452, WDT_OFF\nXTAL 20"
' sim replace "SERIN RB,1,9600,(" with "SERIN RD,1,9600,("
' sim replace "SERIN RB,1,9600,TIMEOUT" with "SERIN RD,1,9600,TIMEOUT"
' sim xtal 20
' sim serial RD1 9600 from READY = "xOxOKAB"
' sim replace "DONE: HIGH RB,0" with "QUIT: HIGH RB,0"
' sim stop QUIT
' expect ram BFIRST = 65
' expect ram BSECOND = 66
' expect ram BLATE = 7
' expect ram ERR_ = 8
