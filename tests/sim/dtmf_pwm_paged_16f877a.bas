' DTMFOUT and PWM at 20 MHz on page 1 of a 16F877A (from 0A00h): the tables stay in the frame on
' page 0, the statements reach them and the routines through the page bits. The four digits
' 1, 5, 9 and D give all eight tones, 10 the 0 key (941 and 1336 Hz); PWM's period is 1060
' cycles at any crystal.
' sim xtal 20
' sim pullup RC2
' sim limit 4000000
' expect frequency RB0 from T1 to T5 = 697Hz ~1.5%
' expect frequency RB1 from T1 to T5 = 1209Hz ~1.5%
' expect frequency RB0 from T5 to T9 = 770Hz ~1.5%
' expect frequency RB1 from T5 to T9 = 1336Hz ~1.5%
' expect frequency RB0 from T9 to TD = 852Hz ~1.5%
' expect frequency RB1 from T9 to TD = 1477Hz ~1.5%
' expect frequency RB0 from TD to T0 = 941Hz ~1.5%
' expect frequency RB1 from TD to T0 = 1633Hz ~1.5%
' expect frequency RB0 from T0 to P1 = 941Hz ~1.5%
' expect frequency RB1 from T0 to P1 = 1336Hz ~1.5%
' expect cycles T1 T5 = 149000..151500
' expect period RC2 = 1060 ~2
' expect duty RC2 = 50.0% ~0.3%
' expect edges RC2 from P1 = 21
' expect pin RC2 = 1
' expect pin RB0 = 0
' expect pin RB1 = 0
DEFINE DEVICE 16F877A, WDT_OFF
DEFINE DIGIT = AUTO
XTAL 20
LOW RB,0
LOW RB,1
LOW RC,2
LET DIGIT = 10
GOTO FAR
ASM
 ORG 0A00h
ENDASM
FAR: 
T1: DTMFOUT RB,0,1,20,10,1
T5: DTMFOUT RB,0,1,20,10,5
T9: DTMFOUT RB,0,1,20,10,9
TD: DTMFOUT RB,0,1,20,10,0
T0: DTMFOUT RB,0,1,20,10,DIGIT
P1: PWM RC,2,128,10
WAIT 1
