' The serial loader on an 18F452 at 20 MHz, loader pin RB7 (register 3969, F81h), mode 2: the
' loader lies behind the program (placed at 3000h). Addresses are byte addresses. The host reads
' two words at 1800h, writes the four words of the write block at 2000h and reads them back with
' the word at 2008h, which the erase of the 64-byte block took (gpsim reads an erased word as
' 0000h; the chip gives FFFFh). A wrong checksum, an address below 200h, an odd one, one past the
' end of memory and one in the loader itself are refused. 'Q' returns behind SELFPROG.
' sim xtal 20
' expect ram XV = 2
' sim serial RB7 9600 from $$SPBIOS + 1ms = "R\x18\x00\x02"
' sim serial RB7 9600 from $$SPBIOS + 21ms = "W\x20\x00\x11\x22\xAD"
' sim serial RB7 9600 from $$SPBIOS + 41ms = "W\x20\x02\x33\x44\x67"
' sim serial RB7 9600 from $$SPBIOS + 61ms = "W\x20\x04\x55\x66\x21"
' sim serial RB7 9600 from $$SPBIOS + 81ms = "W\x20\x06\x77\x88\xDB"
' sim serial RB7 9600 from $$SPBIOS + 101ms = "W\x20\x08\x99\xAA\x96"
' sim serial RB7 9600 from $$SPBIOS + 121ms = "W\x00\x10\x12\x34\xAA"
' sim serial RB7 9600 from $$SPBIOS + 141ms = "W\x20\x01\x12\x34\x99"
' sim serial RB7 9600 from $$SPBIOS + 161ms = "W\x80\x00\x12\x34\x3A"
' sim serial RB7 9600 from $$SPBIOS + 181ms = "W\x30\x10\x12\x34\x7A"
' sim serial RB7 9600 from $$SPBIOS + 201ms = "R\x20\x00\x05"
' sim serial RB7 9600 from $$SPBIOS + 221ms = "Q"
' expect serial RB7 9600 from $$SPBIOS = "R\x18\x00\x02\x5A\xA5\x12\x34\xBBW\x20\x00\x11\x22\xADKW\x20\x02\x33\x44\x67KW\x20\x04\x55\x66\x21KW\x20\x06\x77\x88\xDBKW\x20\x08\x99\xAA\x96CW\x00\x10\x12\x34\xAAAW\x20\x01\x12\x34\x99AW\x80\x00\x12\x34\x3AAW\x30\x10\x12\x34\x7AAR\x20\x00\x05\x11\x22\x33\x44\x55\x66\x77\x88\x00\x00\x9CQK"
DEFINE DEVICE = 18F452, HS_OSC, WDT_OFF
XTAL 20
$SELFPRG 2, 3969, 7
DEFINE XV = AUTO
GOTO MAIN
ASM
 ORG 1800h
 dw 5AA5h
 dw 1234h
ENDASM
MAIN: LET XV = 1
SELFPROG
LET XV = XV + 1
GOTO FIN
ASM
 ORG 2008h
 dw 0ABCDh
 ORG 3000h
ENDASM
FIN:
