' ADINP on an 18F26K22: AN0 and AN1 analog through ANSELA (ANSEL3), the references left at
' Vdd/Vss in ADCON1, justification and clock in ADCON2, five channel bits in ADCON0.
' sim base adinp_18f4520.bas
' sim stimuli adinp_18f4520.bas
' sim replace "18F4520, WDT_OFF, ADCFG2" with "18F26K22, WDT_OFF, ANSEL3"
' expect ram16 V0 = 408..410
' expect ram16 V1 = 817..819
