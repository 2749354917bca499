' The first SCL low phase after a start follows I2CDELAY like the others: at 20 MHz with
' I2CDELAY 3 it lasts 4 x 3 + 20 cycles (6.4 us), not a fixed 21 (4.2 us, too short for a
' standard-mode part). The window holds the start and the three bytes, not the stops.
' sim xtal 20
' sim i2c SDA=RB1 SCL=RB0
' expect i2c scl low from S1 to S2 >= 4.7us
' expect i2c scl high from S1 to S2 >= 4.0us
' expect i2c write A0 = 00 48
' expect i2c mem 0 = 48
' expect ram FLAGS = 0
DEFINE DEVICE 16F84, WDT_OFF
DEFINE FLAGS = AUTO
XTAL 20
I2CDELAY 3
I2CINIT RB,1,0
S1: I2CST
I2CWRB 160
I2CWRB 0
I2CWRB 72
S2: I2CSP
LET FLAGS = ERR_ AND 8
