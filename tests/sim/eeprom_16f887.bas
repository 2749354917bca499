' The EEPROM program of eeprom_16f84.bas on a 16F887 (EEDATA and EEADR in bank 2, EECON1 in bank 3).
' sim base eeprom_16f84.bas
' sim replace "DEFINE DEVICE = 16F84, WDT_OFF" with "DEFINE DEVICE = 16F887, WDT_OFF"
' expect ram E0 = 11
' expect ram E1 = 22
' expect ram E10 = 0xAB
' expect ram R5 = 0x5A
' expect ram R6 = 0xA5
' expect ram R7 = 99
' expect ram R0 = 44
' expect ram R10 = 0xAB
' expect ram GIEV = 0
