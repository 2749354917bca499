' The ADINP program of the 18F4520 on an 18F4620 (ADCFG2: the port configuration in ADCON1, the
' justification and the clock in ADCON2).
' sim base adinp_18f4520.bas
' sim stimuli adinp_18f4520.bas
' sim replace "DEVICE 18F4520" with "DEVICE 18F4620"
' expect ram16 V0 = 408..410
' expect ram16 V1 = 817..819
