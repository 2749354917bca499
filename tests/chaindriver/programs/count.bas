' Counts to five through a subroutine. The chain tests build it for several devices (the device
' line replaced) and with a broken line put in.
DEFINE DEVICE = 16F84
DEFINE CNT = AUTO
DEFINE II = AUTO
LET CNT = 0
FOR II = 1 TO 5
GOSUB BUMP
NEXT II
END
BUMP:
INC CNT
RETURN
