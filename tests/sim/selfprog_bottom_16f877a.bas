' Mode 4 on a 16F877A at 20 MHz, pin RB7: the loader lies below 0100h (a jump at the cold start
' passes it by), SELFPROG on page 1 reaches it, and 'Q' brings the program back to page 1. The
' host writes 5678h at 0A00h and reads it back; a write at 0020h, inside the loader, is refused.
' The loader runs with interrupts off and gives the program its GIE back (RB7's changes set RBIF).
' sim xtal 20
' sim serial RB7 9600 from $$SPBIOS + 1ms = "W\x0A\x00\x56\x78\x28"
' sim serial RB7 9600 from $$SPBIOS + 15ms = "W\x00\x20\x56\x78\x12"
' sim serial RB7 9600 from $$SPBIOS + 30ms = "R\x0A\x00\x01"
' sim serial RB7 9600 from $$SPBIOS + 45ms = "Q"
' expect serial RB7 9600 from $$SPBIOS = "W\x0A\x00\x56\x78\x28KW\x00\x20\x56\x78\x12AR\x0A\x00\x01\x56\x78\x32QK"
' expect ram XV = 2
' expect ram INTCON = 80h..0FFh
DEFINE DEVICE = 16F877A, HS_OSC, WDT_OFF
XTAL 20
$SELFPRG 4, 6, 7
DEFINE XV = AUTO
GOTO MAIN
ASM
 ORG 0800h
ENDASM
MAIN: LET XV = 1
SET GIE
SELFPROG
LET XV = XV + 1
