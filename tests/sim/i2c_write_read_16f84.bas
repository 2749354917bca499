' I2CWRITE puts two bytes at address 0 of a 24C02-like EEPROM on RB1 (SDA) and RB0 (SCL);
' after the write cycle I2CWRITE sets the address again and I2CREAD reads both back, answering
' the first byte with an acknowledge and the last without. ERR_ bit 3 stays clear. SDA changes
' while SCL is high only in the start and stop conditions (a stop on an idle bus is a P alone).
' sim i2c SDA=RB1 SCL=RB0
' expect i2c write A0 = 00 48 49
' expect i2c write A0 = 00
' expect i2c read A0 = 48 49
' expect i2c mem 0 = 48 49
' expect i2c conditions = PPSPPSPPSP
' expect ram V1 = 48h
' expect ram V2 = 49h
' expect ram FLAGS = 0
DEFINE DEVICE 16F84, WDT_OFF
DEFINE V1 = AUTO
DEFINE V2 = AUTO
DEFINE FLAGS = AUTO
I2CINIT RB,1,0
I2CWRITE 160, 0, 72, 73
WAIT 10
I2CWRITE 160, 0
I2CREAD 160, V1, V2
LET FLAGS = ERR_ AND 8
