' The running light of examples/ on its 12F509: each LED is lit for 200 ms in turn, and the
' button held on GP3 from 700 ms to 1500 ms keeps GP4 lit until the first check after the
' release (1600 ms): four checks see it held. The run ends when the step count would wrap for
' the first time.
' sim base ../../examples/running_light.bas
' sim replace "IF STEP = 4 THEN LET STEP = 0" with "IF STEP = 4 THEN GOTO DONE"
' sim replace "       GOTO AGAIN" with "       GOTO AGAIN\nDONE: END"
' sim replace "DEFINE LEDS = AUTO" with "DEFINE LEDS = AUTO\nDEFINE HELD = AUTO\nLET HELD = 0"
' sim replace "IF RB.3 = 0 THEN GOTO AGAIN" with "IF RB.3 = 0 THEN INC HELD\n IF RB.3 = 0 THEN GOTO AGAIN"
' sim pullup GP3
' sim level GP3 = 0 at 700ms
' sim level GP3 = 1 at 1500ms
' sim limit 2500000
' sim stop DONE
' expect pulse GP0 1 = 200ms ~0.5%
' expect pulse GP1 1 = 200ms ~0.5%
' expect pulse GP2 1 = 200ms ~0.5%
' expect edges GP4 = 1
' expect ram HELD = 4
' expect pin GP4 = 1
' expect pin GP0 = 0
' expect ram STEP = 4
