' The ADINP program of the 16F877A moved to a 16F887 unchanged: its ADCFG2 (AN0-AN4 analog)
' becomes ANSEL 1Fh; the A/D clock goes into ADCON0, the justification into ADCON1. Results
' within one step of 2.0 V, 4.0 V and 0.5 V.
' sim base adinp_paged_16f877a.bas
' sim stimuli adinp_paged_16f877a.bas
' sim replace "DEVICE 16F877A" with "DEVICE 16F887"
' expect ram16 V0 = 408..410
' expect ram16 V1 = 817..819
' expect ram16 V2 = 101..103
' expect ram TOP = 3
