' DTMFOUT on an 18F452 at 4 MHz, every digit value: the row tone on RB0 and the column tone on RB1
' within the 1.5 % a receiver accepts, 40 ms of tone and 10 ms of pause, both pins low after.
' On this core the loop's jumps are one-word branches: a skip over a two-word goto would cost a cycle more.
' sim limit 3000000
' expect frequency RB0 from T1 to T2 = 697Hz ~1.5%
' expect frequency RB1 from T1 to T2 = 1209Hz ~1.5%
' expect frequency RB0 from T2 to T3 = 697Hz ~1.5%
' expect frequency RB1 from T2 to T3 = 1336Hz ~1.5%
' expect frequency RB0 from T3 to T4 = 697Hz ~1.5%
' expect frequency RB1 from T3 to T4 = 1477Hz ~1.5%
' expect frequency RB0 from T4 to T5 = 770Hz ~1.5%
' expect frequency RB1 from T4 to T5 = 1209Hz ~1.5%
' expect frequency RB0 from T5 to T6 = 770Hz ~1.5%
' expect frequency RB1 from T5 to T6 = 1336Hz ~1.5%
' expect frequency RB0 from T6 to T7 = 770Hz ~1.5%
' expect frequency RB1 from T6 to T7 = 1477Hz ~1.5%
' expect frequency RB0 from T7 to T8 = 852Hz ~1.5%
' expect frequency RB1 from T7 to T8 = 1209Hz ~1.5%
' expect frequency RB0 from T8 to T9 = 852Hz ~1.5%
' expect frequency RB1 from T8 to T9 = 1336Hz ~1.5%
' expect frequency RB0 from T9 to T10 = 852Hz ~1.5%
' expect frequency RB1 from T9 to T10 = 1477Hz ~1.5%
' expect frequency RB0 from T10 to T11 = 941Hz ~1.5%
' expect frequency RB1 from T10 to T11 = 1336Hz ~1.5%
' expect frequency RB0 from T11 to T12 = 941Hz ~1.5%
' expect frequency RB1 from T11 to T12 = 1209Hz ~1.5%
' expect frequency RB0 from T12 to T13 = 941Hz ~1.5%
' expect frequency RB1 from T12 to T13 = 1477Hz ~1.5%
' expect frequency RB0 from T13 to T14 = 697Hz ~1.5%
' expect frequency RB1 from T13 to T14 = 1633Hz ~1.5%
' expect frequency RB0 from T14 to T15 = 770Hz ~1.5%
' expect frequency RB1 from T14 to T15 = 1633Hz ~1.5%
' expect frequency RB0 from T15 to T0 = 852Hz ~1.5%
' expect frequency RB1 from T15 to T0 = 1633Hz ~1.5%
' expect frequency RB0 from T0 to ENDED = 941Hz ~1.5%
' expect frequency RB1 from T0 to ENDED = 1633Hz ~1.5%
' expect edges RB0 from T1 to T2 = 54..57
' expect edges RB1 from T1 to T2 = 95..99
' expect cycles T1 T2 = 49500..50800
' expect pin RB0 = 0
' expect pin RB1 = 0
DEFINE DEVICE 18F452, WDT_OFF
XTAL 4
LOW RB,0
LOW RB,1
T1: DTMFOUT RB,0,1,40,10,1
T2: DTMFOUT RB,0,1,40,10,2
T3: DTMFOUT RB,0,1,40,10,3
T4: DTMFOUT RB,0,1,40,10,4
T5: DTMFOUT RB,0,1,40,10,5
T6: DTMFOUT RB,0,1,40,10,6
T7: DTMFOUT RB,0,1,40,10,7
T8: DTMFOUT RB,0,1,40,10,8
T9: DTMFOUT RB,0,1,40,10,9
T10: DTMFOUT RB,0,1,40,10,10
T11: DTMFOUT RB,0,1,40,10,11
T12: DTMFOUT RB,0,1,40,10,12
T13: DTMFOUT RB,0,1,40,10,13
T14: DTMFOUT RB,0,1,40,10,14
T15: DTMFOUT RB,0,1,40,10,15
T0: DTMFOUT RB,0,1,40,10,0
ENDED: WAIT 1
