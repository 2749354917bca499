' SERIN's TIMEOUT n gives up after n passes of the wait for a start bit, 11 cycles each (13 on
' 18-series parts, whose skips over a goto take 3), whatever the crystal. The line is driven
' high, so no start bit comes: from the statement's first instruction to the next statement,
' n passes plus 22 cycles of loading, call, entry and return, with the variable left alone.
' The variants serial_timeout_passes_*.bas run it on other parts and crystals.
' expect cycles T1 E1 = 33
' expect cycles T2 E2 = 2233
' expect cycles T3 E3 = 1122
' expect ram BLATE = 7
' expect ram FLAGS = 8
DEFINE DEVICE 16F84, WDT_OFF
DEFINE BLATE = AUTO
DEFINE BCOUNT = AUTO
DEFINE FLAGS = AUTO
XTAL 4
LET BLATE = 7
LET BCOUNT = 100
HIGH RB,1
T1: SERIN RB,1,9600,TIMEOUT 1,BLATE
E1: LET FLAGS = 0
T2: SERIN RB,1,9600,TIMEOUT 201,BLATE
E2: LET FLAGS = 0
T3: SERIN RB,1,9600,TIMEOUT = BCOUNT,BLATE
E3: LET FLAGS = ERR_ AND 8
