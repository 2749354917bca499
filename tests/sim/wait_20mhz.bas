' WAIT and DELAY at 20 MHz: WAIT halves its inner count twice (825 -> 412 -> 206) and runs
' four times as many passes of 6 * 206 + 12 = 1248 cycles: WAIT 100 is 400 passes, 99.84 ms.
' DELAY: 200 / 10 = 20, passes of 132 cycles, 400 of them for DELAY 100 (10.56 ms).
' expect cycles START MID = 499200..499240
' expect cycles MID STOP = 52800..52840
XTAL 20
START: WAIT 100
MID: DELAY 100
STOP: HIGH RB,0
