' PCKEYOUT of pckey_out_16f84.bas on an 18F452: the lines through FSR0 (PORTB, LATB) and FSR1
' (TRISB, PORTB + 12h); the same frames and timing.
' sim base pckey_out_16f84.bas
' sim stimuli pckey_out_16f84.bas
' sim replace "DEFINE DEVICE 16F84, WDT_OFF" with "DEFINE DEVICE 18F452, WDT_OFF"
' sim replace "DONE:" with "FIN:"
' sim stop FIN
' expect ps2 out = 1C F0 1C 5A 00 FF
' expect pulse RB0 0 = 48us ~2us
