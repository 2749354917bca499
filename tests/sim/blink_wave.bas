' The blinking LED of examples/blink.bas: RB.0 high, 500 ms, low, 500 ms. At 4 MHz a WAIT 500
' is 500 passes of 1002 cycles plus about 15 for the call, so the pin changes every ~501 ms.
' sim limit 2200000
' expect wave RB0 from LOOP = 1@6 0@501025 1@1002045 ~60
DEFINE DEVICE 16F84, WDT_OFF
XTAL 4
LOOP: HIGH RB.0
      WAIT 500
      LOW RB.0
      WAIT 500
      GOTO LOOP
