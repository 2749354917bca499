' LOCATE on a 2x16 module: the second line starts at 40h, its last column is 4Fh.
' sim base lcd_locate_4x20_16f84.bas
' sim replace "LCDINIT RB 4 20" with "LCDINIT RB 2 16"
' sim replace "LOCATE 4 20\nLCDWRITE 0 0 \"D\"\nLOCATE 3 1\nLCDWRITE 0 0 \"C\"" with "LOCATE 2 16\nLCDWRITE 0 0 \"D\""
' sim replace "LOCATE 1 20" with "LOCATE 1 16"
' sim lcd 2x16 E=RB4 RS=RB5 D=RB0,RB1,RB2,RB3
' sim limit 4000000
' expect lcd line 1 = "A              a"
' expect lcd line 2 = "         B     D"
