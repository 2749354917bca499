' The same clock without a save area: every statement of the main program runs with interrupts
' off, so each WAIT 100 holds the timer back and lets one pending tick through at its end.
' sim base int_tmr0_clock_stack_16f84.bas
' sim replace "DEFINE STACK = SAVE" with "REM no save area"
' sim stop DONE
' expect ram16 TICKS = 10..12
' expect ram LOOPS = 10
