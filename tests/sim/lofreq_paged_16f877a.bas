' LOFREQ at 20 MHz on page 1 of a 16F877A (from 0A00h): 20 Hz needs a count of 41663 (163
' rounds of the low byte); the routine on page 0 is reached through the page bits.
' sim xtal 20
' sim limit 4000000
' expect frequency RB0 = 20Hz ~0.1%
' expect edges RB0 = 20
' expect frequency RB1 = 440Hz ~0.1%
' expect edges RB1 = 44
' expect frequency RB2 = 2kHz ~0.2%
' expect edges RB2 = 40
DEFINE DEVICE 16F877A, WDT_OFF
XTAL 20
LOW RB,0
LOW RB,1
LOW RB,2
GOTO FAR
ASM
 ORG 0A00h
ENDASM
FAR: 
LOFREQ RB,0,20,500
LOFREQ RB,1,440,50
LOFREQ RB,2,2000,10
WAIT 1
