' The shared division of div_mod_shared_16f877a.bas on a 12F509 (fewer variables, bytes for the
' remainders: its RAM is small): the remainder first, the quotient stored over the dividend, a
' label between.
' expect ram16 Q1 = 9285
' expect ram R2 = 3
' expect ram16 WB = 200
DEFINE DEVICE = 12F509, WDT_OFF
DEFINE WA = AUTO AS WORD
DEFINE WB = AUTO AS WORD
DEFINE Q1 = AUTO AS WORD
DEFINE R1 = AUTO
DEFINE R2 = AUTO
LET WA = 65000
LET WB = 7
LET R1 = WA MOD WB
LET Q1 = WA / WB
LET WA = WA / WB
LET R2 = WA MOD WB
LET WA = 65000
LET WB = WA / 300
HERE: LET WB = WA MOD 300
