' READ and WRITE of the data EEPROM on the enhanced core (16F1825): the 16F84 program with its device changed.
' Not checked here: the EEDATA image (at F000h in the HEX, as gpasm places it) reads back as 0 in
' gpsim 0.31's model of this part; READ after WRITE is.
' sim base eeprom_16f84.bas
' sim replace "DEVICE = 16F84" with "DEVICE = 16F1825"
' expect ram R5 = 0x5A
' expect ram R6 = 0xA5
' expect ram R7 = 99
' expect ram R0 = 44
' expect ram GIEV = 0
