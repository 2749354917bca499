' ADINP on an 18F4520 (4 MHz): the justification and the conversion clock go into ADCON2, the
' port configuration into ADCON1; right-justified results within one step of 2.0 V and 4.0 V.
' sim drive RA0 = 2.0V
' sim drive RA1 = 4.0V
' expect ram16 V0 = 408..410
' expect ram16 V1 = 817..819
DEFINE DEVICE 18F4520, WDT_OFF, ADCFG2
DEFINE V0 = AUTO AS WORD
DEFINE V1 = AUTO AS WORD
XTAL 4
ADINP 0,V0
ADINP 1,V1
WAIT 1
