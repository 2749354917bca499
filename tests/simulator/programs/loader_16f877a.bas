' A loader at the cold start (mode 3) on pin RB7, and two known words at 0800h for 'R'.
DEFINE DEVICE = 16F877A, XT_OSC, WDT_OFF
$SELFPRG 3, 6, 7
DEFINE XV = AUTO
LET XV = 7
IDLE: GOTO IDLE
ASM
 ORG 0800h
 retlw 5Ah
 retlw 0A5h
ENDASM
