' Every low and high phase of SCL follows I2CDELAY, so that the value the README gives for a
' crystal meets the standard mode (low at least 4.7 us, high at least 4.0 us): here a delay of 1
' at 4 MHz. The stop on the idle bus after I2CINIT, the first clock after each start and the
' acknowledge clocks are phases like any other. The variants i2c_scl_phases_*.bas run it on
' other parts and crystals.
' sim i2c SDA=RB1 SCL=RB0
' expect i2c write A0 = 00 48
' expect i2c write A0 = 00
' expect i2c read A0 = 48
' expect i2c conditions = PPSPPSPPSP
' expect i2c scl low >= 4.7us
' expect i2c scl high >= 4.0us
' expect ram V1 = 48h
' expect ram FLAGS = 0
DEFINE DEVICE 16F84, WDT_OFF
DEFINE V1 = AUTO
DEFINE FLAGS = AUTO
XTAL 4
I2CDELAY 1
I2CINIT RB,1,0
I2CWRITE 160, 0, 72
WAIT 10
I2CWRITE 160, 0
I2CREAD 160, V1
LET FLAGS = ERR_ AND 8
