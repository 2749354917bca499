' Pins and waiting on a 12-bit flash part: the direction goes through the shadow RBTRIS_ and the
' tris instruction, WAIT runs the same loop as on the 14-bit parts (about 1 ms a count at 4 MHz).
' expect pin GP0 = 1
' expect pin GP1 = 0
' expect pin GP4 = 1
' expect ram RBTRIS_ = 0xEC
' expect cycles START DONE = 10020..10060
DEFINE DEVICE 12F508, WDT_OFF
XTAL 4
HIGH RB,0
HIGH RB,1
LOW RB,1
LOW RB,4
TOGGLE RB,4
START: WAIT 10
DONE: HIGH RB,0
