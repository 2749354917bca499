' The serial loader on a 16F877A at 20 MHz, pin RB7, mode 2: SELFPROG and the loader both lie on
' page 1 (the loader behind the program's end, placed at 0C81h). The host reads two words at
' 0800h, writes 1234h at 0C00h and reads it back; a wrong checksum, an address in the first 256
' words, one past the end of memory and one in the loader itself are refused before anything is
' written. 'Q' returns behind SELFPROG, where the program goes on.
' sim xtal 20
' sim serial RB7 9600 from $$SPBIOS + 1ms = "R\x08\x00\x02"
' sim serial RB7 9600 from $$SPBIOS + 15ms = "W\x0C\x00\x12\x34\xAE"
' sim serial RB7 9600 from $$SPBIOS + 30ms = "W\x0C\x01\x12\x34\x00"
' sim serial RB7 9600 from $$SPBIOS + 45ms = "W\x00\x10\x12\x34\xAA"
' sim serial RB7 9600 from $$SPBIOS + 60ms = "W\x20\x00\x12\x34\x9A"
' sim serial RB7 9600 from $$SPBIOS + 75ms = "W\x0C\x81\x12\x34\x2D"
' sim serial RB7 9600 from $$SPBIOS + 90ms = "R\x0C\x00\x02"
' sim serial RB7 9600 from $$SPBIOS + 105ms = "Q"
' expect serial RB7 9600 from $$SPBIOS = "R\x08\x00\x02\x34\x5A\x34\xA5\x99W\x0C\x00\x12\x34\xAEKW\x0C\x01\x12\x34\x00CW\x00\x10\x12\x34\xAAAW\x20\x00\x12\x34\x9AAW\x0C\x81\x12\x34\x2DAR\x0C\x00\x02\x12\x34\x3F\xFF\x7CQK"
' expect ram XV = 2
DEFINE DEVICE = 16F877A, HS_OSC, WDT_OFF
XTAL 20
$SELFPRG 2, 6, 7
DEFINE XV = AUTO
GOTO MAIN
ASM
 ORG 0800h
 retlw 5Ah
 retlw 0A5h
ENDASM
MAIN: LET XV = 1
SELFPROG
LET XV = XV + 1
GOTO FIN
ASM
 ORG 0C80h
ENDASM
FIN:
