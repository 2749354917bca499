' Word + and - written inline (the sum formed in the destination, the carry idiom of the
' routine): carries and borrows across the low byte, FFFFh and 0, constants whose high byte is
' FFh, a byte on either side, a constant on the left, d = b + d, and bit 7 of ERR_ after each
' statement from both starting states. d = a - d and a destination in bank 1 still take the
' routine and must agree.
' expect ram16 R1 = 256
' expect ram ER1 = 0
' expect ram16 R2 = 0
' expect ram ER2 = 128
' expect ram16 R3 = 1
' expect ram ER3 = 128
' expect ram16 R4 = 4661
' expect ram ER4 = 0
' expect ram16 R5 = 65535
' expect ram ER5 = 128
' expect ram16 R6 = 0
' expect ram ER6 = 0
' expect ram16 R7 = 1
' expect ram ER7 = 128
' expect ram16 R8 = 65024
' expect ram ER8 = 128
' expect ram16 R9 = 65535
' expect ram ER9 = 128
' expect ram16 R10 = 0
' expect ram ER10 = 0
' expect ram16 R11 = 256
' expect ram ER11 = 0
' expect ram16 R12 = 65535
' expect ram ER12 = 128
' expect ram16 R13 = 199
' expect ram ER13 = 128
' expect ram16 R14 = 65480
' expect ram ER14 = 0
' expect ram16 R15 = 45
' expect ram ER15 = 0
' expect ram16 R16 = 65534
' expect ram ER16 = 128
' expect ram16 Q1 = 1
' expect ram EQ1 = 128
' expect ram16 Q2 = 65535
' expect ram EQ2 = 128
' expect ram16 R17 = 65534
' expect ram ER17 = 128
' expect ram16 R18 = 0
' expect ram ER18 = 0
' expect ram16 T1 = 256
' expect ram T2 = 0
DEFINE DEVICE = 16F877A, WDT_OFF
DEFINE WA = AUTO AS WORD
DEFINE WB = AUTO AS WORD
DEFINE WF = AUTO AS WORD
DEFINE WZ = AUTO AS WORD
DEFINE WH = AUTO AS WORD
DEFINE BY = AUTO
DEFINE R1 = AUTO AS WORD
DEFINE ER1 = $C0
DEFINE R2 = AUTO AS WORD
DEFINE ER2 = $C1
DEFINE R3 = AUTO AS WORD
DEFINE ER3 = $C2
DEFINE R4 = AUTO AS WORD
DEFINE ER4 = $C3
DEFINE R5 = AUTO AS WORD
DEFINE ER5 = $C4
DEFINE R6 = AUTO AS WORD
DEFINE ER6 = $C5
DEFINE R7 = AUTO AS WORD
DEFINE ER7 = $C6
DEFINE R8 = AUTO AS WORD
DEFINE ER8 = $C7
DEFINE R9 = AUTO AS WORD
DEFINE ER9 = $C8
DEFINE R10 = AUTO AS WORD
DEFINE ER10 = $C9
DEFINE R11 = AUTO AS WORD
DEFINE ER11 = $CA
DEFINE R12 = AUTO AS WORD
DEFINE ER12 = $CB
DEFINE R13 = AUTO AS WORD
DEFINE ER13 = $CC
DEFINE R14 = AUTO AS WORD
DEFINE ER14 = $CD
DEFINE R15 = AUTO AS WORD
DEFINE ER15 = $CE
DEFINE R16 = AUTO AS WORD
DEFINE ER16 = $CF
DEFINE Q1 = $E0 AS WORD
DEFINE EQ1 = $D0
DEFINE Q2 = $E2 AS WORD
DEFINE EQ2 = $D1
DEFINE R17 = AUTO AS WORD
DEFINE ER17 = $D2
DEFINE R18 = AUTO AS WORD
DEFINE ER18 = $D3
DEFINE T1 = AUTO AS WORD
DEFINE T2 = AUTO
LET WA = 255
LET WB = 1
LET WF = 65535
LET WZ = 0
LET WH = 65280
LET BY = 200
ADDS: ERR 128
LET R1 = WA + WB
ERR ER1
ERR 0
LET R2 = WF + WB
ERR ER2
LET R3 = 2
ERR 128
LET R3 = R3 + WF
ERR ER3
LET R4 = 4660
ERR 0
LET R4 = WB + R4
ERR ER4
ERR 128
LET R5 = WZ - WB
ERR ER5
ERR 0
LET R6 = WA - WA
ERR ER6
LET R7 = 0
ERR 128
LET R7 = R7 - WF
ERR ER7
ERR 0
LET R8 = WH + 65280
ERR ER8
ERR 128
LET R9 = WH - 65281
ERR ER9
ERR 0
LET R10 = WF - 65535
ERR ER10
ERR 128
LET R11 = WA + 1
ERR ER11
ERR 0
LET R12 = WZ - 1
ERR ER12
ERR 128
LET R13 = BY + WF
ERR ER13
ERR 0
LET R14 = WH + BY
ERR ER14
ERR 128
LET R15 = 300 - WA
ERR ER15
LET R16 = 3
ERR 0
LET R16 = WB - R16
ERR ER16
LET Q1 = 2
ERR 128
LET Q1 = Q1 + WF
ERR EQ1
ERR 0
LET Q2 = WZ - WB
ERR EQ2
ERR 128
LET R17 = WF + 65535
ERR ER17
ERR 0
LET R18 = WZ + 0
ERR ER18
LET T2 = 0
IF WA = 255 THEN T1 = WA + WB ELSE T2 = 1
