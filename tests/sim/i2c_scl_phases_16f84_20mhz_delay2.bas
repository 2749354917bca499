' i2c_scl_phases_16f84.bas at 20 MHz with I2CDELAY 2, one less than the README gives: SCL is
' high 4 x 2 + 11 = 19 cycles (3.8 us), too short for a standard-mode part.
' sim base i2c_scl_phases_16f84.bas
' sim replace "XTAL 4" with "XTAL 20"
' sim xtal 20
' sim replace "I2CDELAY 1" with "I2CDELAY 2"
' sim i2c SDA=RB1 SCL=RB0
' expect i2c read A0 = 48
' expect i2c scl high >= 4.0us
' sim fails "SCL high for"
