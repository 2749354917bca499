' 32-bit arithmetic through the runtime routines: sum, difference with and without borrow,
' product with and without overflow, quotient and remainder, AND/OR/XOR, and a mixed-width line.
' The results from DQUO on lie in bank 1, so their stores go through the bank selection.
DEFINE DEVICE = 16F877A, WDT_OFF
DEFINE ARITH32 = AUTO
DEFINE DA = AUTO AS DWORD
DEFINE DB = AUTO AS DWORD
DEFINE DSUM = AUTO AS DWORD
DEFINE DDIF = AUTO AS DWORD
DEFINE DNEG = AUTO AS DWORD
DEFINE DMUL = AUTO AS DWORD
DEFINE DOVF = AUTO AS DWORD
DEFINE DQUO = $A0 AS DWORD
DEFINE DREM = $A4 AS DWORD
DEFINE DAND = $A8 AS DWORD
DEFINE DOR = $AC AS DWORD
DEFINE DXOR = $B0 AS DWORD
DEFINE DMIX = $B4 AS DWORD
DEFINE DQZ = $B8 AS DWORD
DEFINE WW = AUTO AS WORD
DEFINE FDIF = AUTO
DEFINE FNEG = AUTO
DEFINE FMUL = AUTO
DEFINE FOVF = AUTO
LET DA = 100000
LET DB = 70000
LET DSUM = DA + DB
LET DDIF = DA - DB
ERR FDIF
LET DNEG = DB - DA
ERR FNEG
LET DMUL = DA * 3
ERR FMUL
LET DOVF = DA * DB
ERR FOVF
LET DQUO = DA / 7
LET DREM = DA MOD 7
LET DAND = DA AND 65535
LET DOR = DA OR 1
LET DXOR = DA XOR 4294967295
LET WW = 1000
LET DMIX = WW * 1000 + 5
LET DQZ = DA / 0
' expect ram16 DSUM = 38928
' expect ram16 DSUM+2 = 2
' expect ram16 DDIF = 30000
' expect ram16 DDIF+2 = 0
' expect ram FDIF = 0
' expect ram16 DNEG = 35536
' expect ram16 DNEG+2 = 65535
' expect ram FNEG = 128
' expect ram16 DMUL = 37856
' expect ram16 DMUL+2 = 4
' expect ram FMUL = 0
' expect ram16 DOVF = 0x8600
' expect ram16 DOVF+2 = 0xA13B
' expect ram FOVF = 128
' expect ram16 DQUO = 14285
' expect ram16 DQUO+2 = 0
' expect ram16 DREM = 5
' expect ram16 DREM+2 = 0
' expect ram16 DAND = 34464
' expect ram16 DAND+2 = 0
' expect ram16 DOR = 34465
' expect ram16 DOR+2 = 1
' expect ram16 DXOR = 31071
' expect ram16 DXOR+2 = 65534
' expect ram16 DMIX = 16965
' expect ram16 DMIX+2 = 15
' expect ram16 DQZ = 65535
' expect ram16 DQZ+2 = 65535
