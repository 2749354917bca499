' A source saved as UTF-8 with a byte-order mark: the mark is no part of the first line, and the
' characters of a string are sent as their CP1252 bytes (é E9h, € 80h, ß DFh), one byte each.
' expect ram D1 = 233
' expect ram D2 = 128
' expect ram D3 = 223
' expect ram D4 = 33
DEFINE DEVICE = 16F84, WDT_OFF
DEFINE D1 = AUTO
DEFINE D2 = AUTO
DEFINE D3 = AUTO
DEFINE D4 = AUTO
READDATA D1 D2 D3 D4
GOTO DONE
TEXT: DATA "é€ß!"
DONE:
