' An ASM block on an 18F452 names special registers: STATUS, TRISD and LATD (FD8h, F95h, F8Ch) are
' reached through the access bank, not in the bank BSR selects. The carry is cleared by addlw,
' set by bsf status,0 and rotated into LATD: 40h becomes 81h.
' expect pin RD0 = 1
' expect pin RD6 = 0
' expect pin RD7 = 1
DEFINE DEVICE 18F452, WDT_OFF
ASM
 movlw 40h
 movwf LATD
 clrf TRISD
 addlw 0
 bsf status,0
 rlcf LATD,f
ENDASM
