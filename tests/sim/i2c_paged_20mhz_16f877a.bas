' I2C on a 16F877A at 20 MHz with the statements on page 1 (1000h) and the routines on page 0:
' SDA RC4, SCL RC3. A write to A2h, which nobody answers, sets ERR_ bit 3 (NOACK) and goes on
' without a stray start or stop; the write to A0h and its read-back then clear it again. A word
' variable travels as two bytes, low byte first.
' sim xtal 20
' sim i2c SDA=RC4 SCL=RC3
' sim stop DONE
' expect i2c write A0 = 20 34 12 07
' expect i2c write A0 = 20
' expect i2c read A0 = 34 12 07
' expect i2c mem 32 = 34 12 07
' expect i2c conditions = PPSPPSPPSPPSP
' expect ram NOACK = 8
' expect ram16 WBACK = 1234h
' expect ram B3 = 7
' expect ram FLAGS = 0
DEFINE DEVICE 16F877A, WDT_OFF
XTAL 20
DEFINE NOACK = AUTO
DEFINE FLAGS = AUTO
DEFINE B3 = AUTO
DEFINE WOUT = AUTO AS WORD
DEFINE WBACK = AUTO AS WORD
LET WOUT = $1234
I2CINIT RC,4,3
GOTO FAR
ASM
 ORG 1000h
ENDASM
FAR: I2CWRITE 162, 0, 1
LET NOACK = ERR_ AND 8
I2CWRITE 160, 32, WOUT, 7
WAIT 10
I2CWRITE 160, 32
I2CREAD 160, WBACK, B3
LET FLAGS = ERR_ AND 8
DONE:
