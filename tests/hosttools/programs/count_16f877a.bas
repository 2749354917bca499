' The loader at the cold start (mode 3) on RB7; the program sends VALUE on the same pin, so the
' host hears which build runs. The test builds it twice, VALUE 65 and 66.
DEFINE DEVICE = 16F877A, XT_OSC, WDT_OFF
$SELFPRG 3, 6, 7
DEFINE XV = AUTO
LET XV = VALUE
LOOP: SEROUT RB,7,9600,XV
WAIT 20
GOTO LOOP
