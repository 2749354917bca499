' The timer-0 interrupt on the enhanced core (16F1709): the 16F877A program with its device changed.
' sim base int_timer_runtime_16f877a.bas
' sim replace "DEVICE = 16F877A" with "DEVICE = 16F1709"
' sim expectations int_timer_runtime_16f877a.bas
