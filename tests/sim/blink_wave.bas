' The blinking LED of examples/blink.bas itself: RB.0 high, 500 ms, low, 500 ms. At 4 MHz a WAIT 500
' is 500 passes of 1002 cycles plus about 15 for the call, so the pin changes every ~501 ms.
' sim base ../../examples/blink.bas
' sim limit 2200000
' expect wave RB0 from LOOP = 1@6 0@501025 1@1002045 ~60
