' A bit-test IF whose THEN or ELSE statement calls a subroutine further down, or needs a runtime
' routine: in the first pass the label was not known yet, the statement was skipped, and neither
' the GOSUB stub nor $$AND was written, so the assembler refused the program. Found by
' tools/progfuzz.
' expect ram HITS = 2
' expect ram16 WV = 32
' expect ram OTHER = 0
DEFINE DEVICE = 12F509, WDT_OFF
DEFINE WV = AUTO AS WORD
DEFINE PIX = AUTO
DEFINE HITS = AUTO
DEFINE OTHER = AUTO
LET PIX = 114
LET HITS = 0
LET OTHER = 0
LET WV = 300
IF PIX.1 = 0 THEN LET OTHER = 9 ELSE GOSUB SB1
IF PIX.0 = 0 THEN GOSUB SB1 ELSE LET OTHER = 7
IF PIX.2 = 1 THEN INC OTHER ELSE LET WV = WV AND PIX MOD 35
GOTO PF_END
SB1:
INC HITS
RETURN
PF_END:
