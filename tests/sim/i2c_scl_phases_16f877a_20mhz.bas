' i2c_scl_phases_16f84.bas on a 16F877A at 20 MHz with I2CDELAY 3.
' sim base i2c_scl_phases_16f84.bas
' sim replace "DEVICE 16F84" with "DEVICE 16F877A"
' sim replace "XTAL 4" with "XTAL 20"
' sim xtal 20
' sim replace "I2CDELAY 1" with "I2CDELAY 3"
' sim i2c SDA=RB1 SCL=RB0
' expect i2c write A0 = 00 48
' expect i2c write A0 = 00
' expect i2c read A0 = 48
' expect i2c conditions = PPSPPSPPSP
' expect i2c scl low >= 4.7us
' expect i2c scl high >= 4.0us
' expect ram V1 = 48h
' expect ram FLAGS = 0
