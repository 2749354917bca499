' LOOKUP and LOOKDN on a 12-bit core, which has no PCLATH: the constant tables are called in the
' frame's first 256 words and entered with addwf pc. First and last entries, an index or a
' value not in the list (the destination keeps its value), and a list with a variable.
' expect ram UP0 = 10
' expect ram UP2 = 30
' expect ram UPOUT = 77
' expect ram DN = 2
' expect ram DNOUT = 77
' expect ram VUP = 33
' expect ram VDN = 2
DEFINE DEVICE = 12F509, WDT_OFF
DEFINE UP0 = AUTO
DEFINE UP2 = AUTO
DEFINE UPOUT = AUTO
DEFINE DN = AUTO
DEFINE DNOUT = AUTO
DEFINE VUP = AUTO
DEFINE VDN = AUTO
DEFINE IX = AUTO
DEFINE THIRTY = AUTO
LET IX = 0
LOOKUP UP0 IX 10 20 30
LOOKUP UP2 2 10 20 30
LET UPOUT = 77
LOOKUP UPOUT 3 10 20 30
LOOKDN DN 30 10 20 30
LET DNOUT = 77
LOOKDN DNOUT 31 10 20 30
LET THIRTY = 33
LOOKUP VUP 2 10 20 THIRTY
LOOKDN VDN 33 10 20 THIRTY
