' SOUND at 20 MHz: 200 Hz needs an outer count of 17 (periods of 25000 cycles); the trim keeps
' every tone within a cycle or two of its period.
' sim base sound_4mhz.bas
' sim replace "XTAL 4" with "XTAL 20"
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
