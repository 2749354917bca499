' LOFREQ at 4 MHz: the half period is a 16-bit count of 3-cycle passes, so low tones come out
' within a few cycles of their period (50 Hz: 20000 cycles) and last their duration; the steps of
' 6 cycles a period leave 1 kHz 0.3 % off (997 cycles).
' expect frequency RB0 = 50Hz ~0.1%
' expect edges RB0 = 20
' expect frequency RB1 = 100Hz ~0.1%
' expect edges RB1 = 20
' expect frequency RB2 = 300Hz ~0.2%
' expect edges RB2 = 60
' expect frequency RB3 = 1kHz ~0.6%
' expect edges RB3 = 100
' expect duty RB3 = 50% ~1%
DEFINE DEVICE 16F84, WDT_OFF
XTAL 4
LOW RB,0
LOW RB,1
LOW RB,2
LOW RB,3
LOFREQ RB,0,50,200
LOFREQ RB,1,100,100
LOFREQ RB,2,300,100
LOFREQ RB,3,1000,50
WAIT 1
