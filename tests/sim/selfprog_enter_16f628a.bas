' SELFPROG on a 16F628A at 4 MHz (one page), loader pin RA1 behind the program (mode 2): the
' loader answers on RA1 ('?' to a read this part cannot do) and 'Q' returns behind SELFPROG.
' RA1 is a comparator input after reset: the loader makes it digital first.
' sim serial RA1 9600 from $$SPBIOS + 1ms = "R"
' sim serial RA1 9600 from $$SPBIOS + 10ms = "Q"
' expect serial RA1 9600 from $$SPBIOS = "R?QK"
' expect ram XV = 2
DEFINE DEVICE = 16F628A, XT_OSC, WDT_OFF
$SELFPRG 2, 5, 1
DEFINE XV = AUTO
LET XV = 1
SELFPROG
LET XV = XV + 1
