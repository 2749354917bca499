' The example examples/pulse_tone.bas, copied: a 1.5 ms pulse fed on RB0 is measured, the beep
' is 1 kHz for 100 ms (100 periods), and the echo on RB2 is 1.5 ms long again.
' sim pulse RB0 = 1 at MEASURE + 300us width 1500us
' expect ram16 WIDTH = 1490..1510
' expect frequency RB1 = 1kHz ~0.5%
' expect edges RB1 = 200
' expect pulse RB2 1 from ECHO = 1500us ~3%
DEFINE DEVICE 16F84, WDT_OFF
DEFINE WIDTH = AUTO AS WORD
DEFINE UNITS = AUTO AS WORD
XTAL 4
LOW RB,1
LOW RB,2
MEASURE: PULS_IN RB,0,1,WIDTH
LET UNITS = WIDTH / 10
BEEP: SOUND RB,1,1000,100
ECHO: PULSOUT RB,2,UNITS
WAIT 1
