' The hardware UART of a 16F628A (TX RB2, RX RB1) at 9600 baud and 4 MHz: SEROUT and SERIN on
' those pins use the UART, set up once in the start-up code (BRGH, SPBRG 25: 9615 baud).
' SEROUT sends "OK", SERIN takes a byte fed into RX and SEROUT echoes it. SETBAUD then sets
' 19200 baud, and the next SEROUT, naming the program's one rate, goes out at the new one.
' TXDDELAY 3 shortens the pause before each byte to 3 passes; "O" and "K" still arrive whole.
' sim sample RB2 every 1
' sim serial RB1 9600 from READY = "A"
' sim stop DONE
' expect serial RB2 9600 from START to FASTER = "OKA"
' expect serial RB2 19200 from FASTER to DONE = "!"
' expect ram BIN = 65
DEFINE DEVICE 16F628A, WDT_OFF
DEFINE BIN = AUTO
TXDDELAY 3
START: SEROUT RB,2,9600,"O","K"
READY: SERIN RB,1,9600,BIN
SEROUT RB,2,9600,BIN
WAIT 2
FASTER: SETBAUD 19200
SEROUT RB,2,9600,"!"
WAIT 2
DONE: HIGH RB,0
