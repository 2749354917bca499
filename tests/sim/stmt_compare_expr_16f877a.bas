' Comparisons with an expression on both sides, where the routines of one side must not
' lose the value of the other: each result byte collects bit 0 when the left value is above
' the right, bit 1 when they are equal, bit 2 when it is below.
DEFINE DEVICE = 16F877A, WDT_OFF
DEFINE VA = AUTO AS WORD
DEFINE VB = AUTO AS WORD
DEFINE VC = AUTO AS WORD
DEFINE VE = AUTO AS WORD
DEFINE VF = AUTO AS WORD
DEFINE EQM = AUTO
DEFINE NEM = AUTO
DEFINE LTM = AUTO
DEFINE GTM = AUTO
DEFINE LEM = AUTO
DEFINE GEM = AUTO
DEFINE EQD = AUTO
DEFINE NED = AUTO
DEFINE LTD = AUTO
DEFINE GTD = AUTO
DEFINE LED = AUTO
DEFINE GED = AUTO
DEFINE EQL = AUTO
DEFINE NEL = AUTO
DEFINE LTL = AUTO
DEFINE GTL = AUTO
DEFINE LEL = AUTO
DEFINE GEL = AUTO
DEFINE EQR = AUTO
DEFINE NER = AUTO
DEFINE LTR = AUTO
DEFINE GTR = AUTO
DEFINE LER = AUTO
DEFINE GER = AUTO
LET VA = 20
' both sides multiply: 60 against 58, 60, 62
LET EQM = 0
LET VB = 29
IF VA * 3 = VB * 2 THEN EQM = EQM OR 1
LET VB = 30
IF VA * 3 = VB * 2 THEN EQM = EQM OR 2
LET VB = 31
IF VA * 3 = VB * 2 THEN EQM = EQM OR 4
LET NEM = 0
LET VB = 29
IF VA * 3 <> VB * 2 THEN NEM = NEM OR 1
LET VB = 30
IF VA * 3 <> VB * 2 THEN NEM = NEM OR 2
LET VB = 31
IF VA * 3 <> VB * 2 THEN NEM = NEM OR 4
LET LTM = 0
LET VB = 29
IF VA * 3 < VB * 2 THEN LTM = LTM OR 1
LET VB = 30
IF VA * 3 < VB * 2 THEN LTM = LTM OR 2
LET VB = 31
IF VA * 3 < VB * 2 THEN LTM = LTM OR 4
LET GTM = 0
LET VB = 29
IF VA * 3 > VB * 2 THEN GTM = GTM OR 1
LET VB = 30
IF VA * 3 > VB * 2 THEN GTM = GTM OR 2
LET VB = 31
IF VA * 3 > VB * 2 THEN GTM = GTM OR 4
LET LEM = 0
LET VB = 29
IF VA * 3 <= VB * 2 THEN LEM = LEM OR 1
LET VB = 30
IF VA * 3 <= VB * 2 THEN LEM = LEM OR 2
LET VB = 31
IF VA * 3 <= VB * 2 THEN LEM = LEM OR 4
LET GEM = 0
LET VB = 29
IF VA * 3 >= VB * 2 THEN GEM = GEM OR 1
LET VB = 30
IF VA * 3 >= VB * 2 THEN GEM = GEM OR 2
LET VB = 31
IF VA * 3 >= VB * 2 THEN GEM = GEM OR 4
' a division on the right only: 21 against 20, 21, 22
LET EQD = 0
LET VC = 60
IF VA + 1 = VC / 3 THEN EQD = EQD OR 1
LET VC = 63
IF VA + 1 = VC / 3 THEN EQD = EQD OR 2
LET VC = 66
IF VA + 1 = VC / 3 THEN EQD = EQD OR 4
LET NED = 0
LET VC = 60
IF VA + 1 <> VC / 3 THEN NED = NED OR 1
LET VC = 63
IF VA + 1 <> VC / 3 THEN NED = NED OR 2
LET VC = 66
IF VA + 1 <> VC / 3 THEN NED = NED OR 4
LET LTD = 0
LET VC = 60
IF VA + 1 < VC / 3 THEN LTD = LTD OR 1
LET VC = 63
IF VA + 1 < VC / 3 THEN LTD = LTD OR 2
LET VC = 66
IF VA + 1 < VC / 3 THEN LTD = LTD OR 4
LET GTD = 0
LET VC = 60
IF VA + 1 > VC / 3 THEN GTD = GTD OR 1
LET VC = 63
IF VA + 1 > VC / 3 THEN GTD = GTD OR 2
LET VC = 66
IF VA + 1 > VC / 3 THEN GTD = GTD OR 4
LET LED = 0
LET VC = 60
IF VA + 1 <= VC / 3 THEN LED = LED OR 1
LET VC = 63
IF VA + 1 <= VC / 3 THEN LED = LED OR 2
LET VC = 66
IF VA + 1 <= VC / 3 THEN LED = LED OR 4
LET GED = 0
LET VC = 60
IF VA + 1 >= VC / 3 THEN GED = GED OR 1
LET VC = 63
IF VA + 1 >= VC / 3 THEN GED = GED OR 2
LET VC = 66
IF VA + 1 >= VC / 3 THEN GED = GED OR 4
' a multiplication on the left only: 60 against 59, 60, 61
LET EQL = 0
LET VE = 58
IF VA * 3 = VE + 1 THEN EQL = EQL OR 1
LET VE = 59
IF VA * 3 = VE + 1 THEN EQL = EQL OR 2
LET VE = 60
IF VA * 3 = VE + 1 THEN EQL = EQL OR 4
LET NEL = 0
LET VE = 58
IF VA * 3 <> VE + 1 THEN NEL = NEL OR 1
LET VE = 59
IF VA * 3 <> VE + 1 THEN NEL = NEL OR 2
LET VE = 60
IF VA * 3 <> VE + 1 THEN NEL = NEL OR 4
LET LTL = 0
LET VE = 58
IF VA * 3 < VE + 1 THEN LTL = LTL OR 1
LET VE = 59
IF VA * 3 < VE + 1 THEN LTL = LTL OR 2
LET VE = 60
IF VA * 3 < VE + 1 THEN LTL = LTL OR 4
LET GTL = 0
LET VE = 58
IF VA * 3 > VE + 1 THEN GTL = GTL OR 1
LET VE = 59
IF VA * 3 > VE + 1 THEN GTL = GTL OR 2
LET VE = 60
IF VA * 3 > VE + 1 THEN GTL = GTL OR 4
LET LEL = 0
LET VE = 58
IF VA * 3 <= VE + 1 THEN LEL = LEL OR 1
LET VE = 59
IF VA * 3 <= VE + 1 THEN LEL = LEL OR 2
LET VE = 60
IF VA * 3 <= VE + 1 THEN LEL = LEL OR 4
LET GEL = 0
LET VE = 58
IF VA * 3 >= VE + 1 THEN GEL = GEL OR 1
LET VE = 59
IF VA * 3 >= VE + 1 THEN GEL = GEL OR 2
LET VE = 60
IF VA * 3 >= VE + 1 THEN GEL = GEL OR 4
' remainders on both sides: 6 against 5, 6, 7
LET EQR = 0
LET VF = 5
IF VA MOD 7 = VF MOD 9 THEN EQR = EQR OR 1
LET VF = 6
IF VA MOD 7 = VF MOD 9 THEN EQR = EQR OR 2
LET VF = 7
IF VA MOD 7 = VF MOD 9 THEN EQR = EQR OR 4
LET NER = 0
LET VF = 5
IF VA MOD 7 <> VF MOD 9 THEN NER = NER OR 1
LET VF = 6
IF VA MOD 7 <> VF MOD 9 THEN NER = NER OR 2
LET VF = 7
IF VA MOD 7 <> VF MOD 9 THEN NER = NER OR 4
LET LTR = 0
LET VF = 5
IF VA MOD 7 < VF MOD 9 THEN LTR = LTR OR 1
LET VF = 6
IF VA MOD 7 < VF MOD 9 THEN LTR = LTR OR 2
LET VF = 7
IF VA MOD 7 < VF MOD 9 THEN LTR = LTR OR 4
LET GTR = 0
LET VF = 5
IF VA MOD 7 > VF MOD 9 THEN GTR = GTR OR 1
LET VF = 6
IF VA MOD 7 > VF MOD 9 THEN GTR = GTR OR 2
LET VF = 7
IF VA MOD 7 > VF MOD 9 THEN GTR = GTR OR 4
LET LER = 0
LET VF = 5
IF VA MOD 7 <= VF MOD 9 THEN LER = LER OR 1
LET VF = 6
IF VA MOD 7 <= VF MOD 9 THEN LER = LER OR 2
LET VF = 7
IF VA MOD 7 <= VF MOD 9 THEN LER = LER OR 4
LET GER = 0
LET VF = 5
IF VA MOD 7 >= VF MOD 9 THEN GER = GER OR 1
LET VF = 6
IF VA MOD 7 >= VF MOD 9 THEN GER = GER OR 2
LET VF = 7
IF VA MOD 7 >= VF MOD 9 THEN GER = GER OR 4
' expect ram EQM = 2
' expect ram NEM = 5
' expect ram LTM = 4
' expect ram GTM = 1
' expect ram LEM = 6
' expect ram GEM = 3
' expect ram EQD = 2
' expect ram NED = 5
' expect ram LTD = 4
' expect ram GTD = 1
' expect ram LED = 6
' expect ram GED = 3
' expect ram EQL = 2
' expect ram NEL = 5
' expect ram LTL = 4
' expect ram GTL = 1
' expect ram LEL = 6
' expect ram GEL = 3
' expect ram EQR = 2
' expect ram NER = 5
' expect ram LTR = 4
' expect ram GTR = 1
' expect ram LER = 6
' expect ram GER = 3
