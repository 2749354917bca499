' Bank tracking on a 16F84, whose general registers are the same in both banks: TRISB (TB, bank 1,
' PORTB below it) tells the banks apart. Statements on it and on a general register follow each
' other, also where the two branches of an IF meet in different banks, and around subroutine calls.
' expect ram TB = 245
' expect ram EA = 23
DEFINE DEVICE = 16F84, WDT_OFF
DEFINE CNT = AUTO
DEFINE TB = $86
DEFINE EA = AUTO
LET TB = 255
LET EA = 10
FOR CNT = 1 TO 6
DEC TB
IF CNT < 4 THEN INC EA ELSE DEC TB
INC EA
NEXT CNT
GOSUB TWICE
LET TB = TB - 1
GOSUB TWICE
GOTO DONE
TWICE: INC EA
INC EA
RETURN
DONE:
