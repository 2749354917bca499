' HIGH, LOW, REVERS, TOGGLE and OUTP reach the pins of the enhanced core: TRISC in bank 1, PORTC
' at 0Eh, the pins digital from the start (ANSELC cleared); RA2 made an output and read back.
' expect pin RC0 = 1
' expect pin RC1 = 0
' expect pin RC2 = 1
' expect pin RC3 = 1
' expect pin RA2 = 1
' expect ram SEEN = 1
DEFINE DEVICE = 16F1825, WDT_OFF
DEFINE SEEN = AUTO
HIGH RC,0
HIGH RC,1
LOW RC,1
LOW RC,2
TOGGLE RC,2
OUTP RC,3
REVERS RC,3
HIGH RA,2
LET SEEN = 0
IF RA,2 = 1 THEN LET SEEN = 1
