' DATA, READDATA and RESTORE on a 14-bit core: the values come in source order across several
' DATA lines (numbers, "$", "%" and strings), RESTORE without a label starts the
' list again and RESTORE L at the first value after L. LOOKUP and LOOKDN with constant and with
' constant lists: the first and last entries, and an index or value not in the list, which
' leaves the destination as it was.
' expect ram D1 = 10
' expect ram D2 = 255
' expect ram D3 = 5
' expect ram D4 = 65
' expect ram D5 = 72
' expect ram D6 = 105
' expect ram AGAIN = 10
' expect ram FROML = 65
' expect ram FROML2 = 72
' expect ram UP0 = 10
' expect ram UP2 = 30
' expect ram UPOUT = 77
' expect ram DN1 = 1
' expect ram DNLAST = 2
' expect ram DNOUT = 77
DEFINE DEVICE = 16F84, WDT_OFF
DEFINE D1 = AUTO
DEFINE D2 = AUTO
DEFINE D3 = AUTO
DEFINE D4 = AUTO
DEFINE D5 = AUTO
DEFINE D6 = AUTO
DEFINE AGAIN = AUTO
DEFINE FROML = AUTO
DEFINE FROML2 = AUTO
DEFINE UP0 = AUTO
DEFINE UP1 = AUTO
DEFINE UP2 = AUTO
DEFINE UPOUT = AUTO
DEFINE DN1 = AUTO
DEFINE DNFIRST = AUTO
DEFINE DNLAST = AUTO
DEFINE DNOUT = AUTO
DEFINE VUP0 = AUTO
DEFINE VUP2 = AUTO
DEFINE VUPOUT = AUTO
DEFINE VDN = AUTO
DEFINE VDNOUT = AUTO
DEFINE IX = AUTO
DEFINE THIRTY = AUTO
READDATA D1 D2 D3
READDATA D4
READDATA D5 D6
RESTORE
READDATA AGAIN
RESTORE TEXT
READDATA FROML FROML2
LET IX = 0
LOOKUP UP0 IX 10 20 30
LOOKUP UP2 2 10 20 30
LET UPOUT = 77
LET IX = 3
LOOKUP UPOUT IX 10 20 30
LOOKDN DN1 20 10 20 30
LET IX = 30
LOOKDN DNLAST IX 10 20 30
LET DNOUT = 77
LOOKDN DNOUT 25 10 20 30
GOTO DONE
DATA 10, $FF
DATA %101
TEXT: DATA "A", "Hi"
DONE:
