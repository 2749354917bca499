' ADINP on an 18-series part (18F452, 4 MHz, AN0-AN4 analog): no bank bits, the same ADCON0
' layout as the 16F877A; right-justified 10-bit results within one step of 2.0 V and 4.0 V.
' sim drive RA0 = 2.0V
' sim drive RA1 = 4.0V
' expect ram16 V0 = 408..410
' expect ram16 V1 = 817..819
DEFINE DEVICE 18F452, WDT_OFF, ADCFG2
DEFINE V0 = AUTO AS WORD
DEFINE V1 = AUTO AS WORD
XTAL 4
ADINP 0,V0
ADINP 1,V1
WAIT 1
