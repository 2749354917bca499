' Names at explicit addresses on an 18F452: banks hold 256 bytes, so $120 and $121 are bank 1,
' offsets 20h and 21h. Every instruction on such a name carries the bank flag, the second of two
' in the same bank too (LET VQ = VP writes VQ without a new movlb), so nothing lands in the access
' bank's 20h..21h. PEEK reads the bytes back by address.
' expect ram 0x120 = 55
' expect ram 0x121 = 55
' expect ram 0x1F0 = 77
' expect ram 0x1F1 = 76
' expect ram GOT = 55
' expect ram BOTH = 132
DEFINE DEVICE = 18F452, WDT_OFF
DEFINE VP = $120
DEFINE VQ = $121
DEFINE VR = $1F0
DEFINE VT = $1F1
DEFINE GOT = AUTO
DEFINE BOTH = AUTO
LET VP = 55
LET VQ = VP
LET VR = 77
LET VT = VR - 1
PEEK GOT 289
LET BOTH = VQ + VR
