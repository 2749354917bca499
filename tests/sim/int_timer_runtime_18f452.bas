' The timer-interrupt program of int_timer_runtime_16f877a.bas on an 18F452, where the entry has
' no save area at all: TMR0 is stopped instead of counting its pin.
' sim base int_timer_runtime_16f877a.bas
' sim replace "16F877A," with "18F452,"
' sim replace "SET OPTION_REG.5" with "LET T0CON = 0"
' sim limit 20000000
' expect ram16 LOOPS = 30000
' expect ram16 HITS = 1000
' expect ram16 WRONG = 0
' expect ram16 ERRS = 0
' expect ram16 RDIFF = 0
' expect ram16 LATER = 0
' expect ram16 TICKS = 1000..65535
