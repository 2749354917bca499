' Serial text out of RB0 on an 18F26K22, a pin that is the A/D input AN12 at power-on.
' sim base serial_out_16f84.bas
' sim replace "DEFINE DEVICE 16F84" with "DEFINE DEVICE 18F26K22"
' sim replace "DONE: HIGH RB,1" with "QUIT: HIGH RB,1"
' sim stop QUIT
' expect serial RB0 9600 from START to QUIT = "Hi!\r\n" ~2%
' expect pin RB0 = 1
