' Flow on a paged 12-bit core: GOSUB through the stub table with lcall, RETURN through
' $$RETSUBS, FOR with constant and variable limits, IF through the general byte comparison,
' ON GOTO out of range.
DEFINE DEVICE = 16C56, WDT_OFF
DEFINE II = AUTO
DEFINE CNT = AUTO
DEFINE NN = AUTO
DEFINE CV = AUTO
DEFINE G1 = AUTO
DEFINE G2 = AUTO
DEFINE OUTR = AUTO
DEFINE GT = AUTO
DEFINE LE = AUTO
LET CNT = 0
FOR II = 1 TO 10
INC CNT
NEXT II
LET NN = 3
LET CV = 0
FOR II = 0 TO NN + 1
INC CV
NEXT II
LET G1 = 0
LET G2 = 0
GOSUB SUBONE
LET OUTR = 0
ON CV GOTO LA LB
LET OUTR = 9
LET GT = 0
LET LE = 0
IF CNT > 9 THEN GT = 1
IF CNT > 10 THEN GT = 2
IF CNT <= 10 THEN LE = 1 ELSE LE = 2
GOTO DONE
LA:
LB:
LET OUTR = 7
GOTO DONE
SUBONE:
INC G1
GOSUB SUBTWO
INC G1
RETURN
SUBTWO:
INC G2
RETURN
DONE:
' expect ram CNT = 10
' expect ram CV = 5
' expect ram G1 = 2
' expect ram G2 = 1
' expect ram OUTR = 9
' expect ram GT = 1
' expect ram LE = 1
