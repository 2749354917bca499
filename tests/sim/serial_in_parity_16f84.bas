' Software SERIN with EVEN parity (16F84, 4 MHz, 9600 baud): the frames carry a ninth bit, which
' SERIN waits out after each byte. The first byte, 00h, has a low parity bit right before its
' stop bit; read as the next start bit it would garble the second byte.
' sim serial RB1 9600 even from READY = "\x00A"
' sim stop DONE
' expect ram BFIRST = 0
' expect ram BSECOND = 65
DEFINE DEVICE 16F84, WDT_OFF
DEFINE BFIRST = AUTO
DEFINE BSECOND = AUTO
LET BFIRST = 99
READY: SERIN RB,1,9600,EVEN,BFIRST,BSECOND
DONE: HIGH RB,0
