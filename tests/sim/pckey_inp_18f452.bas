' PCKEYINP of pckey_inp_16f84.bas on an 18F452: the lines through FSR0 (PORTB, LATB) and FSR1
' (TRISB, PORTB + 12h); the same frames and timing.
' sim base pckey_inp_16f84.bas
' sim stimuli pckey_inp_16f84.bas
' sim replace "DEFINE DEVICE 16F84, WDT_OFF" with "DEFINE DEVICE 18F452, WDT_OFF"
' sim replace "DONE:" with "FIN:"
' sim stop FIN
' expect ps2 acks = 2
' expect ram V1 = 0EDh
' expect ram V2 = 5Ah
