' The UART of a 16F877A (TX RC6, RX RC7, 4 MHz) used from code at 0900h, on page 1, calling
' the routines on page 0. Two rates in one program: every UART statement sets its own rate
' through $$BAUDRT. EVEN sends a ninth bit (TX9D) and SERIN with EVEN receives nine bits.
' sim sample RC6 every 1
' sim serial RC7 2400 even from READY = "Z"
' sim stop DONE
' expect serial RC6 9600 even from START to SLOW = "P"
' expect serial RC6 2400 from SLOW to READY = "Q"
' expect ram BIN = 90
DEFINE DEVICE 16F877A, WDT_OFF
DEFINE BIN = AUTO
GOTO START
ASM
 ORG 0900h
ENDASM
START: SEROUT RC,6,9600,EVEN,"P"
WAIT 3
SLOW: SEROUT RC,6,2400,"Q"
WAIT 6
READY: SERIN RC,7,2400,EVEN,BIN
DONE: HIGH RB,0
