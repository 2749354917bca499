' i2c_scl_phases_16f84.bas on a 16F877A at 4 MHz.
' sim base i2c_scl_phases_16f84.bas
' sim replace "DEVICE 16F84" with "DEVICE 16F877A"
' sim i2c SDA=RB1 SCL=RB0
' expect i2c write A0 = 00 48
' expect i2c write A0 = 00
' expect i2c read A0 = 48
' expect i2c conditions = PPSPPSPPSP
' expect i2c scl low >= 4.7us
' expect i2c scl high >= 4.0us
' expect ram V1 = 48h
' expect ram FLAGS = 0
