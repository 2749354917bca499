' Without NBLK the same program writes leading zeros as blanks, up to the decimal point.
' sim base lcd_4x20_16f877a.bas
' sim replace "UPLINES NBLK" with "UPLINES"
' sim xtal 20
' sim limit 8000000
' sim lcd 4x20 E=RD2 RS=RD3 D=RD4,RD5,RD6,RD7
' expect lcd line 1 = "#123456.789"
' expect lcd line 2 = " 123.4"
' expect lcd line 3 = "                   5"
' expect lcd line 4 = "\x00>"
