' Comparisons with an expression on both sides on 32 bits, where the right side's routines use
' the 32-bit work area that holds the left value, and on 16 bits with that work area defined.
' Each result byte collects bit 0 when the left value is above the right, bit 1 when they are
' equal, bit 2 when it is below.
DEFINE DEVICE = 16F877A, WDT_OFF
DEFINE ARITH32 = AUTO
DEFINE VX = AUTO AS DWORD
DEFINE VY = AUTO AS DWORD
DEFINE VZ = AUTO AS DWORD
DEFINE VA = AUTO AS WORD
DEFINE VB = AUTO AS WORD
DEFINE EQM = AUTO
DEFINE NEM = AUTO
DEFINE LTM = AUTO
DEFINE GTM = AUTO
DEFINE LEM = AUTO
DEFINE GEM = AUTO
DEFINE EQS = AUTO
DEFINE NES = AUTO
DEFINE LTS = AUTO
DEFINE GTS = AUTO
DEFINE LES = AUTO
DEFINE GES = AUTO
DEFINE EQW = AUTO
DEFINE NEW = AUTO
DEFINE LTW = AUTO
DEFINE GTW = AUTO
DEFINE LEW = AUTO
DEFINE GEW = AUTO
LET VX = 30000
LET VA = 20
' 32 bits, both sides multiply: 90000 against 89998, 90000, 90002
LET EQM = 0
LET VY = 44999
IF VX * 3 = VY * 2 THEN EQM = EQM OR 1
LET VY = 45000
IF VX * 3 = VY * 2 THEN EQM = EQM OR 2
LET VY = 45001
IF VX * 3 = VY * 2 THEN EQM = EQM OR 4
LET NEM = 0
LET VY = 44999
IF VX * 3 <> VY * 2 THEN NEM = NEM OR 1
LET VY = 45000
IF VX * 3 <> VY * 2 THEN NEM = NEM OR 2
LET VY = 45001
IF VX * 3 <> VY * 2 THEN NEM = NEM OR 4
LET LTM = 0
LET VY = 44999
IF VX * 3 < VY * 2 THEN LTM = LTM OR 1
LET VY = 45000
IF VX * 3 < VY * 2 THEN LTM = LTM OR 2
LET VY = 45001
IF VX * 3 < VY * 2 THEN LTM = LTM OR 4
LET GTM = 0
LET VY = 44999
IF VX * 3 > VY * 2 THEN GTM = GTM OR 1
LET VY = 45000
IF VX * 3 > VY * 2 THEN GTM = GTM OR 2
LET VY = 45001
IF VX * 3 > VY * 2 THEN GTM = GTM OR 4
LET LEM = 0
LET VY = 44999
IF VX * 3 <= VY * 2 THEN LEM = LEM OR 1
LET VY = 45000
IF VX * 3 <= VY * 2 THEN LEM = LEM OR 2
LET VY = 45001
IF VX * 3 <= VY * 2 THEN LEM = LEM OR 4
LET GEM = 0
LET VY = 44999
IF VX * 3 >= VY * 2 THEN GEM = GEM OR 1
LET VY = 45000
IF VX * 3 >= VY * 2 THEN GEM = GEM OR 2
LET VY = 45001
IF VX * 3 >= VY * 2 THEN GEM = GEM OR 4
' 32 bits, both sides add: 100000 against 99998, 100000, 100001
LET EQS = 0
LET VZ = 99999
IF VX + 70000 = VZ - 1 THEN EQS = EQS OR 1
LET VZ = 100001
IF VX + 70000 = VZ - 1 THEN EQS = EQS OR 2
LET VZ = 100002
IF VX + 70000 = VZ - 1 THEN EQS = EQS OR 4
LET NES = 0
LET VZ = 99999
IF VX + 70000 <> VZ - 1 THEN NES = NES OR 1
LET VZ = 100001
IF VX + 70000 <> VZ - 1 THEN NES = NES OR 2
LET VZ = 100002
IF VX + 70000 <> VZ - 1 THEN NES = NES OR 4
LET LTS = 0
LET VZ = 99999
IF VX + 70000 < VZ - 1 THEN LTS = LTS OR 1
LET VZ = 100001
IF VX + 70000 < VZ - 1 THEN LTS = LTS OR 2
LET VZ = 100002
IF VX + 70000 < VZ - 1 THEN LTS = LTS OR 4
LET GTS = 0
LET VZ = 99999
IF VX + 70000 > VZ - 1 THEN GTS = GTS OR 1
LET VZ = 100001
IF VX + 70000 > VZ - 1 THEN GTS = GTS OR 2
LET VZ = 100002
IF VX + 70000 > VZ - 1 THEN GTS = GTS OR 4
LET LES = 0
LET VZ = 99999
IF VX + 70000 <= VZ - 1 THEN LES = LES OR 1
LET VZ = 100001
IF VX + 70000 <= VZ - 1 THEN LES = LES OR 2
LET VZ = 100002
IF VX + 70000 <= VZ - 1 THEN LES = LES OR 4
LET GES = 0
LET VZ = 99999
IF VX + 70000 >= VZ - 1 THEN GES = GES OR 1
LET VZ = 100001
IF VX + 70000 >= VZ - 1 THEN GES = GES OR 2
LET VZ = 100002
IF VX + 70000 >= VZ - 1 THEN GES = GES OR 4
' 16 bits beside the 32-bit work area: 60 against 59, 60, 61
LET EQW = 0
LET VB = 118
IF VA * 3 = VB / 2 THEN EQW = EQW OR 1
LET VB = 120
IF VA * 3 = VB / 2 THEN EQW = EQW OR 2
LET VB = 122
IF VA * 3 = VB / 2 THEN EQW = EQW OR 4
LET NEW = 0
LET VB = 118
IF VA * 3 <> VB / 2 THEN NEW = NEW OR 1
LET VB = 120
IF VA * 3 <> VB / 2 THEN NEW = NEW OR 2
LET VB = 122
IF VA * 3 <> VB / 2 THEN NEW = NEW OR 4
LET LTW = 0
LET VB = 118
IF VA * 3 < VB / 2 THEN LTW = LTW OR 1
LET VB = 120
IF VA * 3 < VB / 2 THEN LTW = LTW OR 2
LET VB = 122
IF VA * 3 < VB / 2 THEN LTW = LTW OR 4
LET GTW = 0
LET VB = 118
IF VA * 3 > VB / 2 THEN GTW = GTW OR 1
LET VB = 120
IF VA * 3 > VB / 2 THEN GTW = GTW OR 2
LET VB = 122
IF VA * 3 > VB / 2 THEN GTW = GTW OR 4
LET LEW = 0
LET VB = 118
IF VA * 3 <= VB / 2 THEN LEW = LEW OR 1
LET VB = 120
IF VA * 3 <= VB / 2 THEN LEW = LEW OR 2
LET VB = 122
IF VA * 3 <= VB / 2 THEN LEW = LEW OR 4
LET GEW = 0
LET VB = 118
IF VA * 3 >= VB / 2 THEN GEW = GEW OR 1
LET VB = 120
IF VA * 3 >= VB / 2 THEN GEW = GEW OR 2
LET VB = 122
IF VA * 3 >= VB / 2 THEN GEW = GEW OR 4
' expect ram EQM = 2
' expect ram NEM = 5
' expect ram LTM = 4
' expect ram GTM = 1
' expect ram LEM = 6
' expect ram GEM = 3
' expect ram EQS = 2
' expect ram NES = 5
' expect ram LTS = 4
' expect ram GTS = 1
' expect ram LES = 6
' expect ram GES = 3
' expect ram EQW = 2
' expect ram NEW = 5
' expect ram LTW = 4
' expect ram GTW = 1
' expect ram LEW = 6
' expect ram GEW = 3
