' The EEPROM program of eeprom_16f84.bas on a 16F877A (EEADR/EEDATA in bank 2, EECON1 in bank 3,
' EEPGD cleared for the data memory), its statements on page 1 above 800h calling the routines
' on page 0.
' sim base eeprom_16f84.bas
' sim replace "DEFINE DEVICE = 16F84, WDT_OFF" with "DEFINE DEVICE = 16F877A, WDT_OFF"
' sim replace "READ 0 E0" with "GOTO HIGHPAGE\nASM\n ORG 0A00h\nENDASM\nHIGHPAGE: READ 0 E0"
' expect ram E0 = 11
' expect ram E1 = 22
' expect ram E10 = 0xAB
' expect ram R5 = 0x5A
' expect ram R6 = 0xA5
' expect ram R7 = 99
' expect ram R0 = 44
' expect ram R10 = 0xAB
' expect ram GIEV = 0
