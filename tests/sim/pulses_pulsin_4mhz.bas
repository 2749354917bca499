' PULSIN (raw 11-cycle passes) and PULS_IN (microseconds) at 4 MHz on fed pulses, and the
' time-out: no pulse leaves 0 and sets bit 3 of ERR_. The time-out of the last statement
' (1000 polls, about 9 ms a phase) holds for all of them.
' sim pulse RB0 = 1 at START + 200us width 500us
' sim pulse RB1 = 0 at M1 + 300us width 250us
' sim pulse RB2 = 1 at M2 + 100us width 1234us
' sim drive RB3 = 0
' expect ram RAW = 45..47
' expect ram16 LOWUS = 242..258
' expect ram16 HIGHUS = 1226..1242
' expect ram16 NONE = 0
' expect ram FLAGS = 8
DEFINE DEVICE 16F84, WDT_OFF
DEFINE RAW = AUTO
DEFINE LOWUS = AUTO AS WORD
DEFINE HIGHUS = AUTO AS WORD
DEFINE NONE = AUTO AS WORD
DEFINE FLAGS = AUTO
XTAL 4
LET NONE = 77
START: PULSIN RB,0,1,RAW
M1: PULS_IN RB,1,0,LOWUS
M2: PULS_IN RB,2,1,HIGHUS
PULSIN RB,3,1,NONE TIMEOUT=1000
LET FLAGS = ERR_ AND 8
