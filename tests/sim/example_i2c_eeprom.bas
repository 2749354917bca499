' The I2C example of examples/ against the simulated 24C02: "Hi" lands at address 0, comes back,
' and the LED on RB2 lights.
' sim base ../../examples/i2c_eeprom.bas
' sim i2c SDA=RB1 SCL=RB0
' sim stop DONE
' expect i2c write A0 = 00 48 69
' expect i2c read A0 = 48 69
' expect i2c mem 0 = 48 69
' expect ram FIRST = 48h
' expect ram SECOND = 69h
' expect pin RB2 = 1
