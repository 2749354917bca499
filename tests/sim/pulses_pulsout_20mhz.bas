' PULSOUT at 20 MHz: the inner count becomes 12, passes of 84 cycles (16.8 us), so the widths
' stay in units of 10 us; $$POCNT scales a variable time by 1/2 + 1/16 + 1/32 here.
' sim base pulses_pulsout_4mhz.bas
' sim replace "XTAL 4" with "XTAL 20"
' sim xtal 20
' expect pulse RB0 1 from P1 = 1000us ~8.4us
' expect pulse RB1 0 from P2 = 500us ~8.4us
' expect pulse RB2 1 from P3 = 3000us ~2%
