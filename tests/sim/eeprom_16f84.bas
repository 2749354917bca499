' The data EEPROM: EEDATA values are in it when the program starts, WRITE then READ of several
' cells (a second WRITE right behind the first waits in $$PRGW until that one is done), an
' overwritten EEDATA cell, a variable address and value, and GIE left off by $$PRG when it was
' off before. Variants run the same program on a 16F628A and a 16F877A.
' expect ram E0 = 11
' expect ram E1 = 22
' expect ram E10 = 0xAB
' expect ram R5 = 0x5A
' expect ram R6 = 0xA5
' expect ram R7 = 99
' expect ram R0 = 44
' expect ram R10 = 0xAB
' expect ram GIEV = 0
DEFINE DEVICE = 16F84, WDT_OFF
DEFINE E0 = AUTO
DEFINE E1 = AUTO
DEFINE E10 = AUTO
DEFINE R5 = AUTO
DEFINE R6 = AUTO
DEFINE R7 = AUTO
DEFINE R0 = AUTO
DEFINE R10 = AUTO
DEFINE AD = AUTO
DEFINE VA = AUTO
DEFINE GIEV = AUTO
EEDATA(0) 11, 22, 33
EEDATA(10) $AB
READ 0 E0
READ 1 E1
READ 10 E10
WRITE 5 $5A
WRITE 6 $A5
LET AD = 7
LET VA = 99
WRITE AD VA
WRITE 0 44
READ 5 R5
READ 6 R6
READ AD R7
READ 0 R0
READ 10 R10
LET GIEV = INTCON AND $80
