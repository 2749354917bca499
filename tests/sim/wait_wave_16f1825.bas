' WAIT on the enhanced core keeps the classic timing: at 4 MHz a WAIT 500 is 500 passes of 1002
' cycles plus about 15 for the call, so RC0 changes every ~501 ms (the blinking LED on port C).
' sim limit 2200000
' expect wave RC0 from LOOP = 1@6 0@501025 1@1002045 ~60
DEFINE DEVICE 16F1825, WDT_OFF
XTAL 4

LOOP: HIGH RC.0
      WAIT 500
      LOW RC.0
      WAIT 500
      GOTO LOOP
