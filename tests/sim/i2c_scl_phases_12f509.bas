' i2c_scl_phases_16f84.bas on a 12-bit core (12F509, 4 MHz): the directions go through the shadow and tris.
' sim base i2c_scl_phases_16f84.bas
' sim replace "DEVICE 16F84" with "DEVICE 12F509"
' sim i2c SDA=GP1 SCL=GP0
' expect i2c write A0 = 00 48
' expect i2c write A0 = 00
' expect i2c read A0 = 48
' expect i2c conditions = PPSPPSPPSP
' expect i2c scl low >= 4.7us
' expect i2c scl high >= 4.0us
' expect ram V1 = 48h
' expect ram FLAGS = 0
