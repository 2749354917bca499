' A 16F887 starts with its A/D pins analog; the start-up code makes them digital (ANSEL, ANSELH)
' so that pin statements read them: RB0 (AN12) and RA0 (AN0) held high from outside read 1.
' sim drive RB0 = 1
' sim drive RA0 = 1
' expect ram PB = 1
' expect ram PA = 1
' expect pin RD0 = 1
DEFINE DEVICE 16F887, XT_OSC, WDT_OFF, LVP_OFF
DEFINE PA = AUTO
DEFINE PB = AUTO
XTAL 4
INP RB,0
INP RA,0
LET PB = 0
LET PA = 0
IF RB.0 = 1 THEN LET PB = 1
IF RA.0 = 1 THEN LET PA = 1
HIGH RD,0
