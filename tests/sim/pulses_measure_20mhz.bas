' FREQIN, RCTIME and BUTTON at 20 MHz: FREQIN's 100 ms gate is 13170 passes; RCTIME's pass is
' 1.8 us, so RB1 is released 300 us after RC; BUTTON's millisecond is 7 x 236 inner passes.
' sim base pulses_measure_4mhz.bas
' sim replace "XTAL 4" with "XTAL 20"
' sim xtal 20
' sim square RB0 1kHz from FQ count 200
' sim drive RB1 = 0
' sim level RB1 = 1 at RC + 300us
' sim drive RB2 = 0
' sim pulse RB4 = 0 at B1 + 3ms width 1500us
' sim pulse RB4 = 0 at B1 + 20ms width 40ms
' sim pulse RB4 = 0 at B1 + 70ms width 1500us
' sim pulse RB5 = 0 at B2 + 5ms width 20ms
' sim limit 20000000
' expect ram FREQ = 99..101
' expect ram RCT = 163..167
' expect ram RCNONE = 255
' expect ram PRESSES = 1
' expect ram REPEATS = 4..6
