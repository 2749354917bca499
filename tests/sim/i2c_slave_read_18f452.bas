' The software slave of i2c_slave_read_16f84.bas on an 18F452: it drives SDA through LATB and TRISB,
' reads the lines from PORTB and fills or empties its buffer through FSR0 (POSTINC0).
' sim base i2c_slave_read_16f84.bas
' sim stimuli i2c_slave_read_16f84.bas
' sim replace "DEFINE DEVICE 16F84, WDT_OFF" with "DEFINE DEVICE 18F452, WDT_OFF"
' sim replace "DONE:" with "FIN:"
' sim stop FIN
' expect ram ARG1 = 2
' expect ram ARG5 = 70h
' expect ram RX = 0
' expect ram FLAGS = 0
' expect edges RB1 from SERVE to FIN = 22
