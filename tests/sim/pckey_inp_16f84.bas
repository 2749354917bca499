' PCKEYINP on a 16F84, RB0 clock and RB1 data: the host asks to send (clock held low, data low,
' clock released), the device clocks in eight data bits, parity and stop, and acknowledges each
' byte with data low for one more clock pulse.
' sim ps2 CLK=RB0 DATA=RB1 send ED 5A
' sim level RB0 = 0 at R1 + 200us
' sim level RB1 = 0 at R1 + 300us
' sim level RB0 = 1 at R1 + 400us
' sim level RB0 = 0 at R2 + 200us
' sim level RB1 = 0 at R2 + 300us
' sim level RB0 = 1 at R2 + 400us
' sim stop DONE
' expect ps2 acks = 2
' expect ram V1 = 0EDh
' expect ram V2 = 5Ah
DEFINE DEVICE 16F84, WDT_OFF
DEFINE V1 = AUTO
DEFINE V2 = AUTO
R1: PCKEYINP RB, 0, 1, V1
R2: PCKEYINP RB, 0, 1, V2
DONE:
