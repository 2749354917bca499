' SOUND at 20 MHz: 200 Hz needs an outer count of 17 (periods of 25000 cycles); the trim keeps
' every tone within a cycle or two of its period.
' sim xtal 20
' expect frequency RB0 = 200Hz ~0.5%
' expect edges RB0 = 20
' expect frequency RB1 = 440Hz ~0.5%
' expect frequency RB2 = 1kHz ~0.5%
' expect edges RB2 = 100
' expect frequency RB3 = 2500Hz ~0.5%
' expect frequency RB4 = 3333Hz ~0.5%
' expect frequency RB5 = 5kHz ~0.5%
' expect duty RB5 = 50% ~2%
' expect edges RB5 = 500
DEFINE DEVICE 16F84, WDT_OFF
XTAL 20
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
