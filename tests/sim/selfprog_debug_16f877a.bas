' Single step on a 16F877A at 20 MHz, loader pin RB7 (mode 0, behind the program). At the start
' the program reports address 0 and waits; the host sets breakpoint 0 to 0902h (THERE, placed at
' 0900h: a statement reports the hook's address, high byte of its first word, low byte of its
' third) and goes on. The program stops at THERE with 'B', 09h, 02h; the host switches to step
' mode (FFFFh in breakpoint 0), so the next statement (NEXT, at 0A00h) stops too, and the
' program ends after the last 'g'. A program that did not wait would end before the host's
' last 'g' and miss it.
' sim xtal 20
' sim serial RB7 9600 from $$_S_S_Iz + 5ms = "m\x09\x02\x00\x00\x00\x00\x00\x00"
' sim serial RB7 9600 from $$_S_S_Iz + 20ms = "g"
' sim serial RB7 9600 from THERE + 5ms = "m\xFF\xFF\x00\x00\x00\x00\x00\x00"
' sim serial RB7 9600 from THERE + 20ms = "g"
' sim serial RB7 9600 from NEXT + 5ms = "g"
' expect serial RB7 9600 from $$_S_S_Iz = "B\x00\x00m\x09\x02\x00\x00\x00\x00\x00\x00KgB\x09\x02m\xFF\xFF\x00\x00\x00\x00\x00\x00KgB\x0A\x02g"
' expect ram XV = 3
DEFINE DEVICE = 16F877A, HS_OSC, WDT_OFF
XTAL 20
$DEBUG 0, 6, 7
DEFINE XV = AUTO
LET XV = 1
GOTO THERE
ASM
 ORG 0900h
ENDASM
THERE: GOTO NEXT
ASM
 ORG 0A00h
ENDASM
NEXT: LET XV = 3
