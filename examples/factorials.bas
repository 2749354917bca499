' factorials.bas: the factorials 1! to 12! in 32-bit arithmetic on a PIC16F877A, 4 MHz crystal.
' Wiring: a 2x16 HD44780 LCD on port D, 4-bit bus: D4-D7 on RD0-RD3, E on RD4, RS on RD5, R/W to
' ground. RC6 -> a terminal's RX at 4800 baud (8N1) through a MAX232 or a 5 V USB-serial adapter.
' Each factorial is shown on the LCD ("12!" on line 1, the value on line 2) and sent to the
' terminal with both numbers in ten-character fields ("        12! =  479001600") and a new line;
' a second later the next one follows, and after 12! it starts again with 1!.
DEFINE DEVICE 16F877A, XT_OSC, WDT_OFF, LVP_OFF
XTAL 4
DEFINE ARITH32 = AUTO
DEFINE NUM = AUTO
DEFINE FACT = AUTO AS DWORD

LCDINIT RD 2 16
START: LET FACT = 1
       FOR NUM = 1 TO 12
           LET FACT = FACT * NUM
           LCDCLEAR
           LCDWRITE 1 1 NUM "!"
           LCDWRITE 2 1 FACT
           PRINT RC,6,4800,NUM,"! = ",FACT,13,10
           WAIT 1000
       NEXT NUM
       GOTO START
