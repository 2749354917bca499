' The watchdog stays on while the loader answers a long read: a 16F877A at 20 MHz with the
' prescaler given to TMR0 (a watchdog period of about 18 ms) reads 256 words (about 530 ms of
' answer) and quits; the program started once and goes on behind SELFPROG.
' sim xtal 20
' sim serial RB7 9600 from $$SPBIOS + 1ms = "R\x10\x00\x00"
' sim serial RB7 9600 from $$SPBIOS + 600ms = "Q"
' sim limit 5000000
' expect ram XV = 2
' expect ram STARTS = 1
DEFINE DEVICE = 16F877A, HS_OSC, WDT_ON
XTAL 20
$SELFPRG 2, 6, 7
DEFINE XV = AUTO
DEFINE STARTS = AUTO
INC STARTS
RES OPTION_REG.3
LET XV = 1
SELFPROG
LET XV = XV + 1
