' Mode 3 on a 16F628A at 4 MHz, pin RB0: the loader sits at the cold start and runs at every reset.
' This part cannot reach its program memory, so 'R' is an unknown command ('?'); 'Q' answers 'K'
' and restarts, and the second time the host stays silent the loader lets the program start.
' sim serial RB0 9600 from $$SPBIOS + 1ms = "R"
' sim serial RB0 9600 from $$SPBIOS + 10ms = "Q"
' sim limit 3000000
' expect serial RB0 9600 from $$SPBIOS = "R?QK"
' expect ram XV = 5
' expect ram STARTS = 1
DEFINE DEVICE = 16F628A, XT_OSC, WDT_OFF
$SELFPRG 3, 6, 0
DEFINE XV = AUTO
DEFINE STARTS = AUTO
INC STARTS
LET XV = 5
