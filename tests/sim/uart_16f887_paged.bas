' The UART program of the 16F877A on a 16F887 (TX RC6, RX RC7): both rates and the ninth bit.
' sim base uart_16f877a_paged.bas
' sim stimuli uart_16f877a_paged.bas
' sim replace "DEVICE 16F877A" with "DEVICE 16F887"
' sim stop DONE
' expect serial RC6 9600 even from START to SLOW = "P"
' expect serial RC6 2400 from SLOW to READY = "Q"
' expect ram BIN = 90
