' DTMFOUT and PWM on a 12-bit core (12F509, 4 MHz), inside a GOSUB: $$DTMF calls nothing and
' $$PWM jumps to $$DLY with its continuation index, so the two-level stack suffices. PWM leaves
' GP4 an input again (shadow RBTRIS_); GP0 and GP1 stay outputs.
' sim pullup GP4
' sim limit 3000000
' expect frequency GP0 from T1 to T9 = 697Hz ~1.5%
' expect frequency GP1 from T1 to T9 = 1209Hz ~1.5%
' expect frequency GP0 from T9 to TD = 852Hz ~1.5%
' expect frequency GP1 from T9 to TD = 1477Hz ~1.5%
' expect frequency GP0 from TD to P1 = 941Hz ~1.5%
' expect frequency GP1 from TD to P1 = 1633Hz ~1.5%
' expect edges GP4 from P1 = 41
' expect duty GP4 = 25.8% ~1%
' expect pin GP4 = 1
' expect ram RBTRIS_ = 0xFC
DEFINE DEVICE 12F509, WDT_OFF
XTAL 4
LOW RB,0
LOW RB,1
LOW RB,4
GOSUB WORK
GOTO DONE
WORK: 
T1: DTMFOUT RB,0,1,30,10,1
T9: DTMFOUT RB,0,1,30,10,9
TD: DTMFOUT RB,0,1,30,10,0
P1: PWM RB,4,64,20
RETURN
DONE: WAIT 1
