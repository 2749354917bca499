' PULSIN's raw count is in passes of 11 instruction cycles (12 on 18-series and multi-page
' parts), whatever the crystal, so that a program's thresholds keep their meaning: a 2000 us
' pulse at 4 MHz is 2000 cycles, 181.8 passes. PULS_IN turns the same pulse into microseconds.
' The variants pulsin_raw_unit_*.bas run it on other parts and crystals.
' sim pulse RB0 = 1 at START + 200us width 2000us
' sim pulse RB1 = 0 at M1 + 300us width 2000us
' expect ram16 RAW = 181..183
' expect ram16 USEC = 1990..2010
DEFINE DEVICE 16F84, WDT_OFF
DEFINE RAW = AUTO AS WORD
DEFINE USEC = AUTO AS WORD
XTAL 4
START: PULSIN RB,0,1,RAW
M1: PULS_IN RB,1,0,USEC
