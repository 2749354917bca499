' PULSIN and PULS_IN at 20 MHz: a pass is 2.2 us, PULS_IN multiplies by 563/256. The
' time-out of 1000 polls is about 1.8 ms a phase here.
' sim xtal 20
' sim pulse RB0 = 1 at START + 200us width 300us
' sim pulse RB1 = 0 at M1 + 300us width 250us
' sim pulse RB2 = 1 at M2 + 100us width 1234us
' sim drive RB3 = 0
' expect ram RAW = 135..138
' expect ram16 LOWUS = 247..253
' expect ram16 HIGHUS = 1231..1237
' expect ram16 NONE = 0
' expect ram FLAGS = 8
DEFINE DEVICE 16F84, WDT_OFF
DEFINE RAW = AUTO
DEFINE LOWUS = AUTO AS WORD
DEFINE HIGHUS = AUTO AS WORD
DEFINE NONE = AUTO AS WORD
DEFINE FLAGS = AUTO
XTAL 20
LET NONE = 77
START: PULSIN RB,0,1,RAW
M1: PULS_IN RB,1,0,LOWUS
M2: PULS_IN RB,2,1,HIGHUS
PULSIN RB,3,1,NONE TIMEOUT=1000
LET FLAGS = ERR_ AND 8
