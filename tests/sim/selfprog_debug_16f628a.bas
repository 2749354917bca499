' Single step on a 16F628A at 4 MHz (one page: plain calls), loader pin RB0, mode 0. The host
' sets breakpoint 1 to 0202h (THERE, placed at 0200h) and goes on; the program stops there with
' 'B', 02h, 02h and ends after the host's second 'g'. The talk with the host runs with interrupts
' off; the program gets its GIE back.
' sim serial RB0 9600 from $$_S_S_Iz + 5ms = "m\x00\x00\x02\x02\x00\x00\x00\x00"
' sim serial RB0 9600 from $$_S_S_Iz + 20ms = "g"
' sim serial RB0 9600 from THERE + 5ms = "g"
' expect serial RB0 9600 from $$_S_S_Iz = "B\x00\x00m\x00\x00\x02\x02\x00\x00\x00\x00KgB\x02\x02g"
' expect ram XV = 3
' expect ram INTCON = 80h..0FFh
DEFINE DEVICE = 16F628A, XT_OSC, WDT_OFF
$DEBUG 0, 6, 0
DEFINE XV = AUTO
LET XV = 1
SET GIE
GOTO THERE
ASM
 ORG 0200h
ENDASM
THERE: LET XV = 3
