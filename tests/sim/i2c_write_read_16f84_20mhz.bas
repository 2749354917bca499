' i2c_write_read_16f84.bas with a 20 MHz crystal: the start and stop hold loops grow with the
' crystal, the transfers and the bus conditions stay the same.
' sim base i2c_write_read_16f84.bas
' sim replace "WDT_OFF\n" with "WDT_OFF\nXTAL 20\n"
' sim xtal 20
' sim i2c SDA=RB1 SCL=RB0
' expect i2c write A0 = 00 48 49
' expect i2c write A0 = 00
' expect i2c read A0 = 48 49
' expect i2c mem 0 = 48 49
' expect i2c conditions = PPSPPSPPSP
' expect ram V1 = 48h
' expect ram V2 = 49h
' expect ram FLAGS = 0
