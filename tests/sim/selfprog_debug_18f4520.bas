' The single step of selfprog_debug_18f452.bas on an 18F4520 (its A/D pins made digital with
' ADCON1 = 0Fh): the same dialogue.
' sim base selfprog_debug_18f452.bas
' sim replace "DEFINE DEVICE = 18F452, HS_OSC" with "DEFINE DEVICE = 18F4520, HS_OSC"
' sim stimuli selfprog_debug_18f452.bas
' expect serial RB7 9600 from $$_S_S_Iz = "B\x00\x00m\x12\x04\x00\x00\x00\x00\x00\x00KgB\x12\x04m\xFF\xFF\x00\x00\x00\x00\x00\x00KgB\x14\x04g"
' expect ram XV = 3
' expect ram INTCON = 80h..0FFh
