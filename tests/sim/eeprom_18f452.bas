' The EEPROM program of eeprom_16f84.bas on an 18F452: EEDATA at F00000h, EECON1 with EEPGD and
' CFGS clear, the interrupt enable restored from INTCON. gpsim 0.31 loads only the first EEPROM
' record of a HEX file and drops the last byte of an odd-length one (of gpasm's files too), so
' the initial bytes are written here as one block of twelve.
' sim replace "EEDATA(10) $AB" with "EEDATA(3) 0, 0, 0, 0, 0, 0, 0\nEEDATA(10) $AB, 0"
' sim base eeprom_16f84.bas
' sim replace "DEFINE DEVICE = 16F84, WDT_OFF" with "DEFINE DEVICE = 18F452, WDT_OFF"
' expect ram E0 = 11
' expect ram E1 = 22
' expect ram E10 = 0xAB
' expect ram R5 = 0x5A
' expect ram R6 = 0xA5
' expect ram R7 = 99
' expect ram R0 = 44
' expect ram R10 = 0xAB
' expect ram GIEV = 0
