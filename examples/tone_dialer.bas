' Tone dialer with a dimmed lamp: a 16F877A at 4 MHz reads a potentiometer on AN0 (RA0), dials
' 0-1-2-3 as DTMF tones on RB0 (row tone) and RB1 (column tone), then sends 20 PWM periods on
' RC2 whose duty follows the potentiometer. Wiring: potentiometer wiper on RA0, both tone pins
' through 10 kOhm each to one 10 nF capacitor (the line), RC2 through 10 kOhm to 1 uF (the lamp's
' driver input; PWM leaves the pin floating so the capacitor holds the level).
DEFINE DEVICE 16F877A, WDT_OFF, ADCFG2 L
DEFINE LEVEL = AUTO
XTAL 4
LOW RB,0
LOW RB,1
LOW RC,2
KNOB: ADINP 0,LEVEL
DIAL: DTMFOUT RB,0,1,50,50,10,1,2,3
DIM: PWM RC,2,LEVEL,20
WAIT 1
