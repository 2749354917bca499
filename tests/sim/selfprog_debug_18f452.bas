' Single step on an 18F452 at 20 MHz, loader pin RB7 (mode 0, behind the program). Statements
' report byte addresses: the high byte of the hook's first word, the low byte of its third. At the
' start the program reports 0 and waits; the host sets breakpoint 0 to 1204h (THERE, placed at
' 1200h) and goes on. The program stops at THERE with 'B', 12h, 04h; the host switches to step
' mode (FFFFh in breakpoint 0), so the next statement (NEXT, at 1400h) stops too, and the program
' ends after the last 'g'. The talk with the host runs with interrupts off; the program gets its
' GIE back.
' sim xtal 20
' sim serial RB7 9600 from $$_S_S_Iz + 5ms = "m\x12\x04\x00\x00\x00\x00\x00\x00"
' sim serial RB7 9600 from $$_S_S_Iz + 20ms = "g"
' sim serial RB7 9600 from THERE + 5ms = "m\xFF\xFF\x00\x00\x00\x00\x00\x00"
' sim serial RB7 9600 from THERE + 20ms = "g"
' sim serial RB7 9600 from NEXT + 5ms = "g"
' expect serial RB7 9600 from $$_S_S_Iz = "B\x00\x00m\x12\x04\x00\x00\x00\x00\x00\x00KgB\x12\x04m\xFF\xFF\x00\x00\x00\x00\x00\x00KgB\x14\x04g"
' expect ram XV = 3
' expect ram INTCON = 80h..0FFh
DEFINE DEVICE = 18F452, HS_OSC, WDT_OFF
XTAL 20
$DEBUG 0, 3969, 7
DEFINE XV = AUTO
LET XV = 1
SET GIE
GOTO THERE
ASM
 ORG 1200h
ENDASM
THERE: GOTO NEXT
ASM
 ORG 1400h
ENDASM
NEXT: LET XV = 3
