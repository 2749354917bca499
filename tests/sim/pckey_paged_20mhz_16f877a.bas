' The PC keyboard link on a 16F877A at 20 MHz, RD2 clock and RD3 data, with the statements on
' page 1 (1000h) and the routines on page 0: the device sends 1Ch and F0h 1Ch, then takes F4h
' from the host and answers it with FAh.
' sim xtal 20
' sim ps2 CLK=RD2 DATA=RD3 send F4
' sim level RD2 = 0 at R1 + 200us
' sim level RD3 = 0 at R1 + 300us
' sim level RD2 = 1 at R1 + 400us
' sim stop DONE
' expect ps2 out = 1C F0 1C FA
' expect ps2 acks = 1
' the clock is low for 40 us (2 timing units of 20 us)
' expect pulse RD2 0 from FAR = 40us ~2us
' expect ram CMD = 0F4h
DEFINE DEVICE 16F877A, WDT_OFF
XTAL 20
DEFINE CMD = AUTO
GOTO FAR
ASM
 ORG 1000h
ENDASM
FAR: PCKEYOUT RD, 2, 3, $1C, $F0, $1C
R1: PCKEYINP RD, 2, 3, CMD
IF CMD = $F4 THEN PCKEYOUT RD, 2, 3, $FA
DONE:
