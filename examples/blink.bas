' blink.bas: an LED on RB.0 of a 16F84 toggles every 500 ms (4 MHz crystal)
DEFINE DEVICE 16F84
XTAL 4

LOOP: HIGH RB.0
      WAIT 500
      LOW RB.0
      WAIT 500
      GOTO LOOP
