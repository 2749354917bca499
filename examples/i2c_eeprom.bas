' Writes "Hi" into a 24C02 serial EEPROM and reads it back; the LED lights when both bytes
' came back as written and the EEPROM acknowledged every byte (ERR_ bit 3 clear).
' Device 16F84, crystal 4 MHz. 24C02: SDA on RB1, SCL on RB0, 4.7 kOhm pull-ups to +5 V,
' A0-A2 to ground. LED with 330 Ohm from RB2 to ground.
DEFINE DEVICE 16F84, XT_OSC, WDT_OFF
DEFINE FIRST = AUTO
DEFINE SECOND = AUTO
DEFINE FAILED = AUTO
LOW RB,2
I2CINIT RB,1,0
' device address A0h, memory address 0, then the data bytes
I2CWRITE $A0, 0, "H", "i"
' the EEPROM is busy for up to 5 ms after a write
WAIT 10
' set the memory address again, then read from it
I2CWRITE $A0, 0
I2CREAD $A0, FIRST, SECOND
LET FAILED = ERR_ AND 8
IF FAILED <> 0 THEN GOTO DONE
IF FIRST <> "H" THEN GOTO DONE
IF SECOND = "i" THEN HIGH RB,2
DONE:
