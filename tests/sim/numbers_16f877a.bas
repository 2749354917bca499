' Decimal conversions on a 14-bit core: ASCII digits (leading zeros blank), digit values and
' packed BCD of 0, 9, 10, 42, 255, 12345, 65535 and two 32-bit values, least significant first.
' The BCD results lie in bank 1, which fsr reaches without IRP.
DEFINE DEVICE = 16F877A, WDT_OFF
DEFINE ARITH32 = AUTO
DEFINE BZ = AUTO
DEFINE B9 = AUTO
DEFINE B255 = AUTO
DEFINE W10 = AUTO AS WORD
DEFINE W42 = AUTO AS WORD
DEFINE W12345 = AUTO AS WORD
DEFINE WMAX = AUTO AS WORD
DEFINE DBIG = AUTO AS DWORD
DEFINE DMAX = AUTO AS DWORD
DEFINE AZ = AUTO (3)
DEFINE D9 = AUTO (3)
DEFINE D255 = AUTO (3)
DEFINE A10 = AUTO (5)
DEFINE A42 = AUTO (5)
DEFINE AMAX = $C5
DEFINE DMX = $C0
DEFINE BCD10 = $A0
DEFINE BCD255 = $A5
DEFINE BCD12K = $AA
DEFINE BCDMAX = $AF
DEFINE BCDBIG = $B4
DEFINE BCDK = $B9
LET BZ = 0
LET B9 = 9
LET B255 = 255
LET W10 = 10
LET W42 = 42
LET W12345 = 12345
LET WMAX = 65535
LET DBIG = 1234567890
LET DMAX = 4294967295
CONASC BZ AZ
CONDEZ B9 D9
BINTODEC B255 D255
BINTOASC W10 A10
CONASC W42 A42
CONASC WMAX AMAX
CONDEC WMAX DMX
BINTOBCD W10 BCD10
BINTOBCD B255 BCD255
BINTOBCD W12345 BCD12K
BINTOBCD WMAX BCDMAX
BINTOBCD DBIG BCDBIG
BINTOBCD DMAX BCDK
' expect ram AZ = 30h
' expect ram AZ+1 = 20h
' expect ram AZ+2 = 20h
' expect ram D9 = 9
' expect ram D9+1 = 0
' expect ram D9+2 = 0
' expect ram D255 = 5
' expect ram D255+1 = 5
' expect ram D255+2 = 2
' expect ram A10 = 30h
' expect ram A10+1 = 31h
' expect ram A10+2 = 20h
' expect ram A10+3 = 20h
' expect ram A10+4 = 20h
' expect ram A42 = 32h
' expect ram A42+1 = 34h
' expect ram A42+2 = 20h
' expect ram AMAX = 35h
' expect ram AMAX+1 = 33h
' expect ram AMAX+2 = 35h
' expect ram AMAX+3 = 35h
' expect ram AMAX+4 = 36h
' expect ram DMX = 5
' expect ram DMX+1 = 3
' expect ram DMX+2 = 5
' expect ram DMX+3 = 5
' expect ram DMX+4 = 6
' expect ram BCD10 = 10h
' expect ram BCD10+1 = 0
' expect ram BCD10+2 = 0
' expect ram BCD255 = 55h
' expect ram BCD255+1 = 2
' expect ram BCD255+2 = 0
' expect ram BCD12K = 45h
' expect ram BCD12K+1 = 23h
' expect ram BCD12K+2 = 1
' expect ram BCD12K+3 = 0
' expect ram BCD12K+4 = 0
' expect ram BCDMAX = 35h
' expect ram BCDMAX+1 = 55h
' expect ram BCDMAX+2 = 6
' expect ram BCDBIG = 90h
' expect ram BCDBIG+1 = 78h
' expect ram BCDBIG+2 = 56h
' expect ram BCDBIG+3 = 34h
' expect ram BCDBIG+4 = 12h
' expect ram BCDK = 95h
' expect ram BCDK+1 = 72h
' expect ram BCDK+2 = 96h
' expect ram BCDK+3 = 94h
' expect ram BCDK+4 = 42h
