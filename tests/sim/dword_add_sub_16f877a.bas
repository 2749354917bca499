' Double-word + and - written inline (the sum formed in the destination, a carry or borrow
' handed from byte to byte): carries across three bytes, FFFFFFFFh and 0, constants with FFh
' and 00h bytes, a byte or a word on either side, a constant on the left, d = b + d, and bit 7
' of ERR_ after each statement from the opposite starting state. Each result is copied to
' banks 1 to 3; QB in bank 1 as destination still takes the routine and must agree.
' expect ram16 C1 = 0
' expect ram16 C1+2 = 256
' expect ram E1 = 0
' expect ram16 C2 = 0
' expect ram16 C2+2 = 0
' expect ram E2 = 128
' expect ram16 C3 = 1
' expect ram16 C3+2 = 0
' expect ram E3 = 128
' expect ram16 C4 = 22137
' expect ram16 C4+2 = 4660
' expect ram E4 = 0
' expect ram16 C5 = 65535
' expect ram16 C5+2 = 65535
' expect ram E5 = 128
' expect ram16 C6 = 0
' expect ram16 C6+2 = 0
' expect ram E6 = 0
' expect ram16 C7 = 0
' expect ram16 C7+2 = 65024
' expect ram E7 = 128
' expect ram16 C8 = 0
' expect ram16 C8+2 = 0
' expect ram E8 = 0
' expect ram16 C9 = 999
' expect ram16 C9+2 = 256
' expect ram E9 = 0
' expect ram16 C10 = 65535
' expect ram16 C10+2 = 65535
' expect ram E10 = 128
' expect ram16 C11 = 199
' expect ram16 C11+2 = 0
' expect ram E11 = 128
' expect ram16 C12 = 65534
' expect ram16 C12+2 = 256
' expect ram E12 = 0
' expect ram16 C13 = 4465
' expect ram16 C13+2 = 65281
' expect ram E13 = 128
' expect ram16 C14 = 1
' expect ram16 C14+2 = 0
' expect ram E14 = 0
' expect ram16 C15 = 254
' expect ram16 C15+2 = 511
' expect ram E15 = 0
' expect ram16 C16 = 256
' expect ram16 C16+2 = 0
' expect ram E16 = 128
' expect ram16 QB = 1
' expect ram16 QB+2 = 0
' expect ram EQ = 128
DEFINE DEVICE = 16F877A, WDT_OFF
DEFINE ARITH32 = AUTO
DEFINE DA = AUTO AS DWORD
DEFINE DB = AUTO AS DWORD
DEFINE DF = AUTO AS DWORD
DEFINE DZ = AUTO AS DWORD
DEFINE DH = AUTO AS DWORD
DEFINE DX = AUTO AS DWORD
DEFINE WW = AUTO AS WORD
DEFINE BY = AUTO
DEFINE DR = AUTO AS DWORD
DEFINE C1 = $A0 AS DWORD
DEFINE E1 = $C0
DEFINE C2 = $A4 AS DWORD
DEFINE E2 = $C1
DEFINE C3 = $A8 AS DWORD
DEFINE E3 = $C2
DEFINE C4 = $AC AS DWORD
DEFINE E4 = $C3
DEFINE C5 = $B0 AS DWORD
DEFINE E5 = $C4
DEFINE C6 = $B4 AS DWORD
DEFINE E6 = $C5
DEFINE C7 = $B8 AS DWORD
DEFINE E7 = $C6
DEFINE C8 = $BC AS DWORD
DEFINE E8 = $C7
DEFINE C9 = $110 AS DWORD
DEFINE E9 = $C8
DEFINE C10 = $114 AS DWORD
DEFINE E10 = $C9
DEFINE C11 = $118 AS DWORD
DEFINE E11 = $CA
DEFINE C12 = $11C AS DWORD
DEFINE E12 = $CB
DEFINE C13 = $190 AS DWORD
DEFINE E13 = $CC
DEFINE C14 = $194 AS DWORD
DEFINE E14 = $CD
DEFINE C15 = $198 AS DWORD
DEFINE E15 = $CE
DEFINE C16 = $19C AS DWORD
DEFINE E16 = $CF
DEFINE QB = $D0 AS DWORD
DEFINE EQ = $D4
LET DA = 16777215
LET DB = 1
LET DF = 4294967295
LET DZ = 0
LET DH = 4278190080
LET DX = 65536
LET WW = 65535
LET BY = 200
ERR 128
LET DR = DA + DB
ERR E1
LET C1 = DR
ERR 0
LET DR = DF + DB
ERR E2
LET C2 = DR
LET DR = 2
ERR 0
LET DR = DR + DF
ERR E3
LET C3 = DR
LET DR = 305419896
ERR 128
LET DR = DB + DR
ERR E4
LET C4 = DR
ERR 0
LET DR = DZ - DB
ERR E5
LET C5 = DR
ERR 128
LET DR = DA - DA
ERR E6
LET C6 = DR
ERR 0
LET DR = DH + 4278190080
ERR E7
LET C7 = DR
ERR 128
LET DR = DF - 4294967295
ERR E8
LET C8 = DR
ERR 128
LET DR = DA + 1000
ERR E9
LET C9 = DR
ERR 0
LET DR = DZ - 1
ERR E10
LET C10 = DR
ERR 0
LET DR = BY + DF
ERR E11
LET C11 = DR
ERR 128
LET DR = WW + DA
ERR E12
LET C12 = DR
ERR 0
LET DR = 70000 - DA
ERR E13
LET C13 = DR
ERR 128
LET DR = DX - WW
ERR E14
LET C14 = DR
ERR 128
LET DR = DA + 16711935
ERR E15
LET C15 = DR
ERR 0
LET DR = DZ - 4294967040
ERR E16
LET C16 = DR
LET QB = 2
ERR 0
LET QB = QB + DF
ERR EQ
