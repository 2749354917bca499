ASM
A1  movlw 1
ENDASM
ASM
endasm
