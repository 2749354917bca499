' The example examples/tone_dialer.bas itself: 1.5 V on the potentiometer reads 76 (left-justified,
' high byte); the four digits last 50 ms each with 50 ms pauses, their tones giving 94 + 3 x 70
' row edges (941, 697, 697, 697 Hz) and 134 + 121 + 134 + 148 column edges (1336, 1209, 1336,
' 1477 Hz); the lamp's PWM has a duty of (4 x 76 + 18) / 1060 = 30.4 % over 20 periods before RC2
' floats again.
' sim base ../../examples/tone_dialer.bas
' sim drive RA0 = 1.5V
' sim pullup RC2
' sim limit 2000000
' expect ram LEVEL = 76
' expect cycles DIAL DIM = 396000..404000
' expect edges RB0 from DIAL to DIM = 300..308
' expect edges RB1 from DIAL to DIM = 529..543
' expect duty RC2 = 30.4% ~0.5%
' expect edges RC2 from DIM = 41
' expect pin RC2 = 1
