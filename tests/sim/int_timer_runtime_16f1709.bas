' The timer-0 interrupt on the enhanced core (16F1709): the 16F877A program with its device changed.
' sim base int_timer_runtime_16f877a.bas
' sim replace "DEVICE = 16F877A" with "DEVICE = 16F1709"
' sim limit 20000000
' expect ram16 LOOPS = 30000
' expect ram16 HITS = 1000
' expect ram16 WRONG = 0
' expect ram16 ERRS = 0
' expect ram16 RDIFF = 0
' expect ram16 LATER = 0
' expect ram16 TICKS = 1000..65535
