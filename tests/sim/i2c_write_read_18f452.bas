' The EEPROM write and read of i2c_write_read_16f84.bas on an 18F452: the master drives the
' lines through LATB and TRISB and reads them from PORTB; the same transfers and values.
' sim base i2c_write_read_16f84.bas
' sim replace "DEFINE DEVICE 16F84, WDT_OFF" with "DEFINE DEVICE 18F452, WDT_OFF"
' sim i2c SDA=RB1 SCL=RB0
' expect i2c write A0 = 00 48 49
' expect i2c write A0 = 00
' expect i2c read A0 = 48 49
' expect i2c mem 0 = 48 49
' expect i2c conditions = PPSPPSPPSP
' expect ram V1 = 48h
' expect ram V2 = 49h
' expect ram FLAGS = 0
