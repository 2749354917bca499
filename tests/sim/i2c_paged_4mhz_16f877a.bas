' i2c_paged_20mhz_16f877a.bas at 4 MHz.
' sim base i2c_paged_20mhz_16f877a.bas
' sim replace "XTAL 20\n" with "XTAL 4\n"
' sim i2c SDA=RC4 SCL=RC3
' sim stop DONE
' expect i2c write A0 = 20 34 12 07
' expect i2c write A0 = 20
' expect i2c read A0 = 34 12 07
' expect i2c conditions = PPSPPSPPSPPSP
' expect ram NOACK = 8
' expect ram16 WBACK = 1234h
' expect ram B3 = 7
' expect ram FLAGS = 0
