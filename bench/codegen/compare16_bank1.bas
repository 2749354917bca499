' The LED counter of compare16.bas with every variable in bank 1 (A0h on): each operand needs
' the bank selection.
' sim base compare16.bas
' sim replace "DEFINE WI = AUTO AS WORD\nDEFINE WL = AUTO AS WORD\nDEFINE WM = AUTO AS WORD" with "DEFINE WI = $A0 AS WORD\nDEFINE WL = $A2 AS WORD\nDEFINE WM = $A4 AS WORD"
' sim replace "DEFINE NA = AUTO\nDEFINE NB = AUTO\nDEFINE NC = AUTO\nDEFINE ND = AUTO" with "DEFINE NA = $A6\nDEFINE NB = $A7\nDEFINE NC = $A8\nDEFINE ND = $A9"
' expect ram NA = 33
' expect ram NB = 187
' expect ram NC = 1
' expect ram ND = 231
