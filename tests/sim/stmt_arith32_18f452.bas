' 32-bit arithmetic of stmt_arith32_16f877a.bas on an 18F452: the device symbols place the work
' area arith32 in the access bank (DEFINE ARITH32 only warns there), and the results from DQUO on
' move to bank 1 (1A0h..), beyond the AUTO variables of bank 0.
' sim base stmt_arith32_16f877a.bas
' sim replace "DEFINE DEVICE = 16F877A" with "DEFINE DEVICE = 18F452"
' sim replace "DQUO = $A0 AS DWORD\nDEFINE DREM = $A4 AS DWORD\nDEFINE DAND = $A8 AS DWORD\nDEFINE DOR = $AC AS DWORD\nDEFINE DXOR = $B0 AS DWORD\nDEFINE DMIX = $B4 AS DWORD\nDEFINE DQZ = $B8" with "DQUO = $1A0 AS DWORD\nDEFINE DREM = $1A4 AS DWORD\nDEFINE DAND = $1A8 AS DWORD\nDEFINE DOR = $1AC AS DWORD\nDEFINE DXOR = $1B0 AS DWORD\nDEFINE DMIX = $1B4 AS DWORD\nDEFINE DQZ = $1B8"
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
