' Word multiplication in a program that reads ERR: bit 7 is set when the product does not fit in
' 16 bits and cleared when it does, each case after the opposite one; the low half is kept.
' expect ram16 P1 = 65534
' expect ram E1 = 128
' expect ram16 P2 = 65535
' expect ram E2 = 0
' expect ram16 P3 = 0
' expect ram E3 = 128
' expect ram16 P4 = 65535
' expect ram E4 = 0
' expect ram16 P5 = 37856
' expect ram E5 = 128
' expect ram16 P6 = 0
' expect ram E6 = 0
DEFINE DEVICE = 16F877A, WDT_OFF
DEFINE WA = AUTO AS WORD
DEFINE WB = AUTO AS WORD
DEFINE P1 = AUTO AS WORD
DEFINE P2 = AUTO AS WORD
DEFINE P3 = AUTO AS WORD
DEFINE P4 = AUTO AS WORD
DEFINE P5 = AUTO AS WORD
DEFINE P6 = AUTO AS WORD
DEFINE E1 = AUTO
DEFINE E2 = AUTO
DEFINE E3 = AUTO
DEFINE E4 = AUTO
DEFINE E5 = AUTO
DEFINE E6 = AUTO
LET WA = 65535
LET WB = 2
LET P1 = WA * WB
ERR E1
LET WA = 255
LET WB = 257
LET P2 = WA * WB
ERR E2
LET WA = 256
LET WB = 256
LET P3 = WA * WB
ERR E3
LET WA = 1
LET WB = 65535
LET P4 = WA * WB
ERR E4
LET WA = 300
LET WB = 1000
LET P5 = WB * WA
ERR E5
LET WA = 0
LET P6 = WA * WB
ERR E6
