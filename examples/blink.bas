' blink.bas: an LED on RB.0 blinks once a second
DEFINE DEVICE 16F84
XTAL 4

LOOP: HIGH RB.0
      WAIT 500
      LOW RB.0
      WAIT 500
      GOTO LOOP
