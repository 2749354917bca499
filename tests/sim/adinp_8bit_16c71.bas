' ADINP on an 8-bit converter (16C71, 4 MHz, all four inputs analog): ADRES to within one step,
' 2.0 V is 102 and 4.0 V 204 (5 V reference); a word variable gets it in its high byte.
' sim drive RA0 = 2.0V
' sim drive RA3 = 4.0V
' expect ram V0 = 101..103
' expect ram W3 = 0
' expect ram W3+1 = 203..205
DEFINE DEVICE 16C71, WDT_OFF, ADCFG0
DEFINE V0 = AUTO
DEFINE W3 = AUTO AS WORD
XTAL 4
LET W3 = 255
ADINP 0,V0
ADINP 3,W3
WAIT 1
