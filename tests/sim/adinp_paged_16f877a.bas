' ADINP on page 1 of a 16F877A (from 0A00h) at 20 MHz: AN0-AN4 analog (ADCFG2), right-justified
' 10-bit results read to within one step of the fed voltage (5 V reference): 2.0 V is 409, 4.0 V
' 818 (channel from a variable), 0.5 V 102; a byte variable gets ADRESH, the top two bits.
' ADDELAY 20 waits before each conversion.
' sim xtal 20
' sim drive RA0 = 2.0V
' sim drive RA1 = 4.0V
' sim drive RA2 = 0.5V
' expect ram16 V0 = 408..410
' expect ram16 V1 = 817..819
' expect ram16 V2 = 101..103
' expect ram TOP = 3
DEFINE DEVICE 16F877A, WDT_OFF, ADCFG2
DEFINE V0 = AUTO AS WORD
DEFINE V1 = AUTO AS WORD
DEFINE V2 = AUTO AS WORD
DEFINE TOP = AUTO
DEFINE CH = AUTO
XTAL 20
ADDELAY 20
LET CH = 1
GOTO FAR
ASM
 ORG 0A00h
ENDASM
FAR: 
ADINP 0,V0
ADINP CH,V1
ADINP 2,V2
ADINP 1,TOP
WAIT 1
