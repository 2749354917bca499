' The 16F84 program of stmt_flow_16f84.bas on an 18F452; its end label is FINISH, as DONE names
' the A/D converter's bit on this part.
' FOR loops with constant, variable, offset and computed limits, byte and word control
' variables, a start above the limit (counts through the wrap-around); nested GOSUB; ON GOTO in
' and out of range; ON GOSUB; IF ... ELSE with an assignment on either side.
DEFINE DEVICE = 18F452, WDT_OFF
DEFINE II = AUTO
DEFINE CNT = AUTO
DEFINE IIEND = AUTO
DEFINE ONCE = AUTO
DEFINE WRAPN = AUTO AS WORD
DEFINE NN = AUTO
DEFINE MM = AUTO
DEFINE CVAR = AUTO
DEFINE CEXP = AUTO
DEFINE WW = AUTO AS WORD
DEFINE WCNT = AUTO AS WORD
DEFINE WLIM = AUTO AS WORD
DEFINE WOFF = AUTO AS WORD
DEFINE G1 = AUTO
DEFINE G2 = AUTO
DEFINE SEL = AUTO
DEFINE OUTR = AUTO
DEFINE INR = AUTO
DEFINE OGS = AUTO
DEFINE ELS = AUTO
LET CNT = 0
FOR II = 1 TO 10
INC CNT
NEXT II
LET IIEND = II
LET ONCE = 0
FOR MM = 5 TO 5
INC ONCE
NEXT MM
LET WRAPN = 0
FOR MM = 10 TO 1
INC WRAPN
NEXT MM
LET NN = 4
LET CVAR = 0
FOR MM = 0 TO NN - 1
INC CVAR
IF MM = 1 THEN NN = 6
NEXT MM
LET NN = 3
LET MM = 2
LET CEXP = 0
FOR II = 1 TO NN + MM + 0
INC CEXP
NEXT II
LET WCNT = 0
FOR WW = 0 TO 511
INC WCNT
NEXT WW
LET WLIM = 300
LET WOFF = 0
FOR WW = 250 TO WLIM + 10
INC WOFF
NEXT WW
LET G1 = 0
LET G2 = 0
GOSUB SUBONE
LET SEL = 3
LET OUTR = 0
ON SEL GOTO LA LB LC
LET OUTR = 9
LET SEL = 1
LET INR = 0
ON SEL GOTO LA LB LC
LB:
LET INR = 2
LET SEL = 2
LET OGS = 0
ON SEL GOSUB SA SB SC
IF OGS = 3 THEN ELS = 1 ELSE ELS = 2
GOTO FINISH
LA:
LC:
LET INR = 7
GOTO FINISH
SUBONE:
INC G1
GOSUB SUBTWO
INC G1
RETURN
SUBTWO:
INC G2
RETURN
SA:
LET OGS = 1
RETURN
SB:
LET OGS = 2
RETURN
SC:
LET OGS = 3
RETURN
FINISH:
' expect ram CNT = 10
' expect ram IIEND = 11
' expect ram II = 6
' expect ram ONCE = 1
' expect ram16 WRAPN = 248
' expect ram CVAR = 6
' expect ram CEXP = 5
' expect ram16 WCNT = 512
' expect ram16 WW = 311
' expect ram16 WOFF = 61
' expect ram G1 = 2
' expect ram G2 = 1
' expect ram OUTR = 9
' expect ram INR = 2
' expect ram OGS = 3
' expect ram ELS = 1
