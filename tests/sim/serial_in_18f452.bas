' SERIN of serial_in_16f84.bas on an 18F452: the pin is read at PORTB (F81h); at the 14-bit
' address the routine would read a RAM byte and wait for ever.
' sim base serial_in_16f84.bas
' sim replace "DEFINE DEVICE 16F84" with "DEFINE DEVICE 18F452"
' sim stimuli serial_in_16f84.bas
' sim replace "DONE: HIGH RB,0" with "QUIT: HIGH RB,0"
' sim stop QUIT
' expect ram BFIRST = 65
' expect ram BSECOND = 66
' expect ram BLATE = 7
' expect ram ERR_ = 8
