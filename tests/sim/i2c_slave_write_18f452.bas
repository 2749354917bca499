' The software slave of i2c_slave_write_16f84.bas on an 18F452: it drives SDA through LATB and TRISB,
' reads the lines from PORTB and fills or empties its buffer through FSR0 (POSTINC0).
' sim base i2c_slave_write_16f84.bas
' sim stimuli i2c_slave_write_16f84.bas
' sim replace "DEFINE DEVICE 16F84, WDT_OFF" with "DEFINE DEVICE 18F452, WDT_OFF"
' sim replace "DONE:" with "FIN:"
' its own address from a variable above 7Fh (banked): the routine fetches it with movff
' sim replace "I2CINIT RB,1,0,SLAVE,ADR=160,BUFFER=BUF" with "DEFINE OWN = AUTO\nLET OWN = 160\nI2CINIT RB,1,0,SLAVE,ADR=OWN,BUFFER=BUF"
' sim stop FIN
' expect ram BUF = 13h
' expect ram BUF+1 = 35h
' expect ram BUF+2 = 0
' expect ram ARG1 = 2
' expect ram FLAGS = 0
' expect edges RB1 from SERVE to FIN = 40
