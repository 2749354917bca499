' ADINP on a 12F675 at 4 MHz: GP0 (AN0) and GP1 (AN1) analog (ANSEL3); the justification goes
' into ADCON0 and the conversion clock (Fosc/8) into ANSEL, whose analog bits stay. Right-justified
' 10-bit results within one step: 1.0 V is 204, 3.3 V 675 (5 V reference).
' sim drive GP0 = 1.0V
' sim drive GP1 = 3.3V
' expect ram16 V0 = 203..205
' expect ram16 V1 = 674..676
DEFINE DEVICE 12F675, WDT_OFF, ANSEL3
DEFINE V0 = AUTO AS WORD
DEFINE V1 = AUTO AS WORD
XTAL 4
ADINP 0,V0
ADINP 1,V1
WAIT 1
