' CLOCK1 of clock1_period.bas on Timer1 of an 18F452: an interrupt every 10000 cycles, two counts
' of 100 ms in a WAIT of 250 ms.
' sim base clock1_period.bas
' sim replace "DEFINE DEVICE 16F628A" with "DEFINE DEVICE 18F452"
' sim limit 1000000
' expect ram16 TICKS = 2
' expect cycles $_CLKY $_CLKY = 9990..10040
