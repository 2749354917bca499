' A LOOKUP whose list names a variable in bank 3 left BSR at 3 when its index was past the list;
' the next lookup's code had been written as if bank 0 were still selected and read VB2 in
' bank 3. Every label of the lookup code now forgets the selected bank. Found by tools/progfuzz.
' expect ram VB6 = 1
' expect ram VB5 = 1
DEFINE DEVICE = 18F452, WDT_OFF
DEFINE VB2 = AUTO
DEFINE PIX = AUTO
DEFINE VB0 = AUTO
DEFINE VB5 = AUTO
DEFINE VB6 = AUTO
DEFINE XB0 = $33C
LET VB2 = 226
LET PIX = 4
LET VB6 = 9
LET VB5 = 9
LOOKUP VB0 PIX 103 254 XB0 255
LOOKDN VB6 254 VB2 254
LOOKDN VB5 254 226 254
