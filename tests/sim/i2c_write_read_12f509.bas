' The same transfers on a 12-bit core (GP1 SDA, GP0 SCL): the directions go through the shadow and
' tris, and the routines reach the bit clock by jumps with a continuation index, so a transfer
' inside a GOSUB still fits the two-level stack. A write to A2h, which nobody answers, sets
' ERR_ bit 3 (NOACK).
' sim stop DONE
' sim i2c SDA=GP1 SCL=GP0
' expect i2c write A0 = 10 55 AA
' expect i2c write A0 = 10
' expect i2c read A0 = 55 AA
' expect i2c mem 16 = 55 AA
' expect i2c conditions = PPSPPSPPSPPSP
' expect ram NOACK = 8
' expect ram V1 = 55h
' expect ram V2 = 0AAh
' expect ram FLAGS = 0
DEFINE DEVICE 12F509, WDT_OFF
DEFINE V1 = AUTO
DEFINE V2 = AUTO
DEFINE FLAGS = AUTO
DEFINE NOACK = AUTO
I2CINIT RB,1,0
I2CWRITE 162, 0
LET NOACK = ERR_ AND 8
I2CWRITE 160, 16, 85, 170
WAIT 10
GOSUB READBACK
LET FLAGS = ERR_ AND 8
GOTO DONE
READBACK:
I2CWRITE 160, 16
I2CREAD 160, V1, V2
RETURN
DONE:
