' The example examples/serial_echo.bas as it stands: it greets, echoes a key fed into RB3 and
' reports the count in a ten-character field; the second key, sent after the first report, is
' echoed with count 2. The run stops after the second report (the line added below).
' sim base ../../examples/serial_echo.bas
' sim replace "      GOTO LOOP" with "      IF WCOUNT = 2 THEN GOTO DONE\n      GOTO LOOP\nDONE: END"
' sim serial RB3 9600 from LOOP = "A"
' sim serial RB3 9600 from LOOP + 30ms = "z"
' sim limit 200000
' sim stop DONE
' expect serial RB0 9600 = "ready\r\nA count:         1\r\nz count:         2\r\n" ~2%
' expect ram WCOUNT = 2
