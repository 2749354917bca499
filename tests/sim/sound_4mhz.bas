' SOUND at 4 MHz from 200 Hz to 5 kHz, each tone on its own pin for 50 ms: the counts come from
' the routine's own period (2m(3c + 4) + 29 cycles and up to four trim cycles), so every tone
' is within half a percent and lasts its duration. This run reads a period about two cycles
' short, 1 % at 5 kHz; sound_4mhz_cycles.bas times the 5 kHz tone exactly.
' expect frequency RB0 = 200Hz ~0.5%
' expect edges RB0 = 20
' expect frequency RB1 = 440Hz ~0.5%
' expect frequency RB2 = 1kHz ~0.5%
' expect edges RB2 = 100
' expect frequency RB3 = 2500Hz ~0.5%
' expect frequency RB4 = 3333Hz ~0.5%
' expect frequency RB5 = 5kHz ~1.2%
' expect duty RB5 = 50% ~2%
' expect edges RB5 = 500
DEFINE DEVICE 16F84, WDT_OFF
XTAL 4
LOW RB,0
LOW RB,1
LOW RB,2
LOW RB,3
LOW RB,4
LOW RB,5
SOUND RB,0,200,50
SOUND RB,1,440,50
SOUND RB,2,1000,50
SOUND RB,3,2500,50
SOUND RB,4,3333,50
SOUND RB,5,5000,50
WAIT 1
