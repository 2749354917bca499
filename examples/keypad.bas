' keypad.bas: a 4 x 4 key matrix typed onto a 2 x 16 LCD, on a PIC16F877A with a 4 MHz crystal.
' Wiring: matrix rows to RB7 (keys 0-3), RB6 (4-7), RB5 (8-B), RB4 (C-F); columns to RB0..RB3,
' each with a 10 kOhm pull-up to +5 V. LCD (HD44780, 4-bit bus) on port D: D4-D7 on RD0-RD3,
' E on RD4, RS on RD5, R/W to ground.
' Each key pressed appears on line 2 as its character ("0".."9", "A".."F"); after 16 keys the
' line starts again from the left. The matrix is read every 10 ms, and a key counts once,
' however long it is held.
DEFINE DEVICE 16F877A, XT_OSC, WDT_OFF, LVP_OFF
XTAL 4
DEFINE KEYS RB
DEFINE KEY = AUTO
DEFINE COLUMN = AUTO

LCDINIT RD 2 16
LCDWRITE 1 1 "Keys:"
LET COLUMN = 1
SCAN: WAIT 10
      INKEY KEY
      IF KEY = 0 THEN GOTO SCAN
      LCDWRITE 2 COLUMN KEY#
      INC COLUMN
      IF COLUMN = 17 THEN LET COLUMN = 1
HELD: WAIT 10
      INKEY KEY
      IF KEY <> 0 THEN GOTO HELD
      GOTO SCAN
