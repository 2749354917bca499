' Software SEROUT of serial_out_16f84.bas on an 18F452, whose PORTB/LATB lie at F81h/F8Ah: the
' bits must reach the pin, not the RAM byte at the 14-bit port address, and the line must not
' pulse low when it becomes an output. DONE names a bit of ADCON0 there: the label is renamed.
' sim base serial_out_16f84.bas
' sim replace "DEFINE DEVICE 16F84" with "DEFINE DEVICE 18F452"
' sim replace "DONE: HIGH RB,1" with "QUIT: HIGH RB,1"
' sim stop QUIT
' expect serial RB0 9600 from START to QUIT = "Hi!\r\n" ~2%
' expect pin RB0 = 1
