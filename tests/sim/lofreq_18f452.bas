' LOFREQ on an 18-series part (18F452, 4 MHz): a port name gives fsr0 the port's address (PORTB,
' F81h; a write there goes to the latch). A skip over a two-word goto costs one cycle more here,
' once every 256 passes: the tones stay within their tolerance. The edges count from each tone's
' start: LOW's edges come first.
' expect frequency RB0 from TONE0 = 100Hz ~0.2%
' expect edges RB0 from TONE0 = 20
' expect frequency RB1 from TONE1 = 1kHz ~0.6%
' expect edges RB1 from TONE1 = 100
DEFINE DEVICE 18F452, WDT_OFF
XTAL 4
LOW RB,0
LOW RB,1
TONE0: LOFREQ RB,0,100,100
TONE1: LOFREQ RB,1,1000,50
WAIT 1
