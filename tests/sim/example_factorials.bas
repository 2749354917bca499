' The factorials example of examples/ on its 16F877A: all twelve lines reach the terminal in
' 4800-baud frames, and the LCD shows the last one. The second between two factorials is cut to
' 10 ms and the run ends after 12!, so the test stays short.
' sim base ../../examples/factorials.bas
' sim replace "WAIT 1000" with "WAIT 10"
' sim replace "       GOTO START" with "DONE: GOTO DONE"
' sim lcd 2x16 E=RD4 RS=RD5 D=RD0,RD1,RD2,RD3
' sim limit 5000000
' sim stop DONE
' expect lcd line 1 = " 12!"
' expect lcd line 2 = " 479001600"
' expect serial RC6 4800 = "         1! =          1\r\n         2! =          2\r\n         3! =          6\r\n         4! =         24\r\n         5! =        120\r\n         6! =        720\r\n         7! =       5040\r\n         8! =      40320\r\n         9! =     362880\r\n        10! =    3628800\r\n        11! =   39916800\r\n        12! =  479001600\r\n"
