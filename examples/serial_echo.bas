' serial_echo.bas: a terminal on a PIC16F628A (4 MHz crystal) at 9600 baud, 8 data bits, no
' parity, one stop bit. Wiring: RB0 -> the terminal's RX, RB3 <- the terminal's TX, both through
' an RS-232 level shifter (MAX232) or straight to a 5 V USB-serial adapter.
' The program greets with "ready", then echoes each byte it receives and reports how many came
' so far: typing "A" gives back "A count:         1" and a new line. Serial is done in software
' here, so type one key at a time (a byte arriving while the count is being sent is lost).
DEFINE DEVICE 16F628A, WDT_OFF
XTAL 4
DEFINE BCHAR = AUTO
DEFINE WCOUNT = AUTO AS WORD

LET WCOUNT = 0
PRINT RB,0,9600,"ready",13,10
LOOP: SERIN RB,3,9600,BCHAR
      INC WCOUNT
      SEROUT RB,0,9600,BCHAR
      PRINT RB,0,9600," count:",WCOUNT,13,10
      GOTO LOOP
