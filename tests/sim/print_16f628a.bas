' PRINT on a software pin (RB0) of a 16F628A at 9600 baud and 4 MHz: a text, decimal fields of
' ten characters for a byte, a word and a double word (leading zeros as blanks, the units always
' a digit), hexadecimal ($: a word high byte first), base 2 (%) and the raw byte (#). A "$"
' after a constant item sends nothing.
' sim stop DONE
' expect serial RB0 9600 from START to WORDS = "B=         5|         0\r\n" ~2%
' expect serial RB0 9600 from WORDS to FORMS = "      1234|1234567890\r\n" ~2%
' expect serial RB0 9600 from FORMS to DONE = "1A2B 10100101 A!" ~2%
DEFINE DEVICE 16F628A, WDT_OFF
DEFINE ARITH32 = AUTO
DEFINE BFIVE = AUTO
DEFINE BZERO = AUTO
DEFINE BBITS = AUTO
DEFINE BRAW = AUTO
DEFINE WNUM = AUTO AS WORD
DEFINE WHEX = AUTO AS WORD
DEFINE DBIG = AUTO AS DWORD
LET BFIVE = 5
LET BZERO = 0
LET BBITS = 165
LET BRAW = 65
LET WNUM = 1234
LET WHEX = 6699
LET DBIG = 1234567890
START: PRINT RB,0,9600,"B=",BFIVE,"|",BZERO,13,10
WAIT 2
WORDS: PRINT RB,0,9600,WNUM,"|",DBIG,13,10
WAIT 2
FORMS: PRINT RB,0,9600,WHEX,$," ",BBITS,%,32,BRAW,#,33,$
WAIT 2
DONE: HIGH RB,1
