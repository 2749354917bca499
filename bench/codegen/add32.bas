' 32-bit addition chain, 40 times: DS collects DX, which grows by 1000 on every pass.
' expect ram DS = 0E0h
' expect ram DS+1 = 0EFh
' expect ram DS+2 = 48h
' expect ram DS+3 = 0
DEFINE DEVICE = 16F877A, WDT_OFF
DEFINE ARITH32 = AUTO
DEFINE II = AUTO
DEFINE DS = AUTO AS DWORD
DEFINE DX = AUTO AS DWORD
BSTART: LET DS = 0
LET DX = 100000
FOR II = 1 TO 40
LET DS = DS + DX
LET DX = DX + 1000
NEXT II
