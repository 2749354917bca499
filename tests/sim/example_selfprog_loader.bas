' The example examples/selfprog_loader.bas as it ships: the button (RB0 low from 150 ms, at the
' third count) sends the program into the loader, which answers the host's 'Q' with 'K' and
' returns; the program counts on. The run stops at the fourth count, with 3 still on the LEDs.
' sim base ../../examples/selfprog_loader.bas
' sim replace "LOOP: INC COUNT" with "LOOP: INC COUNT\n      IF COUNT = 4 THEN GOTO DONE"
' sim replace "      GOTO LOOP" with "      GOTO LOOP\nDONE: END"
' sim xtal 20
' sim level RB0 = 1 at 0
' sim level RB0 = 0 at 150ms
' sim level RB0 = 1 at $$SPBIOS + 1ms
' sim serial RB7 9600 from $$SPBIOS + 2ms = "Q"
' sim stop DONE
' sim limit 5000000
' expect serial RB7 9600 from $$SPBIOS = "QK"
' expect ram COUNT = 4
' expect pin RD0 = 1
' expect pin RD1 = 1
' expect pin RD2 = 0
