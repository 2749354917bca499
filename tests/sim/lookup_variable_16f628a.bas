' LOOKUP and LOOKDN whose lists hold a variable: compared entry by entry instead of a table.
' The first and last entries are found, an index or a value not in the list leaves the
' destination as it was; the destination and the list variable lie in bank 1.
' expect ram VUP0 = 10
' expect ram VUP2 = 33
' expect ram VUPOUT = 77
' expect ram VDN = 2
' expect ram VDNFIRST = 0
' expect ram VDNOUT = 77
DEFINE DEVICE = 16F628A, WDT_OFF
DEFINE VUP0 = $A0
DEFINE VUP2 = $A1
DEFINE VUPOUT = $A2
DEFINE VDN = $A3
DEFINE VDNFIRST = $A4
DEFINE VDNOUT = $A5
DEFINE THIRTY = $A6
DEFINE IX = AUTO
LET THIRTY = 33
LET IX = 0
LOOKUP VUP0 IX 10 20 THIRTY
LET IX = 2
LOOKUP VUP2 IX 10 20 THIRTY
LET VUPOUT = 77
LET IX = 3
LOOKUP VUPOUT IX 10 20 THIRTY
LOOKDN VDN 33 10 20 THIRTY
LOOKDN VDNFIRST 10 10 20 THIRTY
LET VDNOUT = 77
LOOKDN VDNOUT 34 10 20 THIRTY
