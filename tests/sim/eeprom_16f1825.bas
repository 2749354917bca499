' READ and WRITE of the data EEPROM on the enhanced core (16F1825): the 16F84 program with its device changed.
' Not checked here: the EEDATA image (at F000h in the HEX, as gpasm places it) reads back as 0 in
' gpsim 0.31's model of this part; READ after WRITE is.
' sim base eeprom_16f84.bas
' sim replace "DEVICE = 16F84" with "DEVICE = 16F1825"
' sim expectations eeprom_16f84.bas except E0 E1 E10 R10
