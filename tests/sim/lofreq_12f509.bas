' LOFREQ on a 12-bit core (12F509, 4 MHz) inside a GOSUB: $$LFR calls nothing.
' expect frequency GP0 = 100Hz ~0.1%
' expect edges GP0 = 20
' expect frequency GP1 = 1kHz ~0.6%
' expect edges GP1 = 40
DEFINE DEVICE 12F509, WDT_OFF
XTAL 4
LOW RB,0
LOW RB,1
GOSUB TONES
GOTO DONE
TONES: LOFREQ RB,0,100,100
LOFREQ RB,1,1000,20
RETURN
DONE: WAIT 1
