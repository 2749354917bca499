' DTMFOUT on an 18F26K22 at 4 MHz on port C pins (analog inputs at reset on this part): four
' digits that sound all eight tones, each within the 1.5 % a receiver accepts, 40 ms of tone and
' 10 ms of pause each, both pins low after.
' sim limit 1000000
' expect frequency RC2 from D1 to D5 = 697Hz ~1.5%
' expect frequency RC5 from D1 to D5 = 1209Hz ~1.5%
' expect frequency RC2 from D5 to D9 = 770Hz ~1.5%
' expect frequency RC5 from D5 to D9 = 1336Hz ~1.5%
' expect frequency RC2 from D9 to D0 = 852Hz ~1.5%
' expect frequency RC5 from D9 to D0 = 1477Hz ~1.5%
' expect frequency RC2 from D0 to ENDED = 941Hz ~1.5%
' expect frequency RC5 from D0 to ENDED = 1633Hz ~1.5%
' expect edges RC2 from D1 to D5 = 54..57
' expect edges RC5 from D1 to D5 = 95..99
' expect cycles D1 D5 = 49500..50800
' expect pin RC2 = 0
' expect pin RC5 = 0
DEFINE DEVICE 18F26K22, WDT_OFF
XTAL 4
LOW RC,2
LOW RC,5
D1: DTMFOUT RC,2,5,40,10,1
D5: DTMFOUT RC,2,5,40,10,5
D9: DTMFOUT RC,2,5,40,10,9
D0: DTMFOUT RC,2,5,40,10,0
ENDED: WAIT 1
