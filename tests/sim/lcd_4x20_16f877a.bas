' A 4x20 module at 20 MHz on RD with the UPLINES wiring (D4-D7 on RD4-RD7, E on RD2, RS on RD3),
' leading zeros kept (NBLK), the statements on page 1 (from 0A00h) of a 16F877A: LCDCLEAR after
' a text, a user-defined character, a double word with three decimals, LOCATE, LCDHOME, the
' cursor commands and a line from a variable.
' sim xtal 20
' sim limit 8000000
' sim lcd 4x20 E=RD2 RS=RD3 D=RD4,RD5,RD6,RD7
' expect lcd line 1 = "#123456.789"
' expect lcd line 2 = "0123.4"
' expect lcd line 3 = "                 005"
' expect lcd line 4 = "\x00>"
DEFINE DEVICE = 16F877A, WDT_OFF
DEFINE ARITH32 = AUTO
XTAL 20
DEFINE DV = AUTO AS DWORD
DEFINE WV = AUTO AS WORD
DEFINE BV = AUTO
DEFINE LN = AUTO
GOTO FARLCD
ASM
 ORG 0A00h
ENDASM
FARLCD: LCDINIT RD 4 20 UPLINES NBLK
LCDWRITE 1 1 "gone"
LCDCLEAR
VEREZOV 0 31 17 17 17 17 17 31 0
LET DV = 123456789
LCDWRITE 1 1 DV:3
LET WV = 1234
LOCATE 2 1
LCDWRITE 0 0 WV:1
LET BV = 5
LCDWRITE 3 18 BV
CURSON
CURSOFF
LCDHOME
LCDWRITE 0 0 "#"
LET LN = 4
LCDWRITE LN 1 0 ">"
