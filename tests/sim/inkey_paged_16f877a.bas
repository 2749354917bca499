' INKEY on port D of a 16F877A, called from page 1 (1000h) while $$INKEY and $$KEYTAB stand on
' page 0: the first, a middle and the last key, and no key.
' sim pullup RD0 RD1 RD2 RD3
' sim key RD7 RD0 from P1 until P2
' sim key RD5 RD2 from P2 until P3
' sim key RD4 RD3 from P3 until P4
' sim stop DONE
' expect ram K1 = 48
' expect ram K11 = 65
' expect ram K16 = 70
' expect ram NOKEY = 0
DEFINE DEVICE 16F877A, WDT_OFF
DEFINE KEYS RD
DEFINE K1 = AUTO
DEFINE K11 = AUTO
DEFINE K16 = AUTO
DEFINE NOKEY = AUTO
LET NOKEY = 99
GOTO FAR
ASM
 ORG 1000h
ENDASM
FAR:
P1: INKEY K1
P2: INKEY K11
P3: INKEY K16
P4: INKEY NOKEY
DONE:
