' Mode 3 on an 18F452 at 20 MHz, pin RB0: the loader sits at the cold start, below 200h, and runs
' at every reset. The host reads the word at 1000h; 'Q' answers 'K' and restarts, and the second
' time the host stays silent the loader lets the program start.
' sim xtal 20
' sim serial RB0 9600 from $$SPBIOS + 1ms = "R\x10\x00\x01"
' sim serial RB0 9600 from $$SPBIOS + 21ms = "Q"
' expect serial RB0 9600 from $$SPBIOS = "R\x10\x00\x01\x12\x34\xBAQK"
' expect ram XV = 5
' expect ram STARTS = 1
DEFINE DEVICE = 18F452, HS_OSC, WDT_OFF
XTAL 20
$SELFPRG 3, 3969, 0
DEFINE XV = AUTO
DEFINE STARTS = AUTO
INC STARTS
LET XV = 5
GOTO FIN
ASM
 ORG 1000h
 dw 1234h
ENDASM
FIN:
