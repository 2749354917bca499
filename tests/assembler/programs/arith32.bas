' Double-word arithmetic and comparisons, which need the 32-bit routines. The device line is
' replaced per device.
DEFINE DEVICE = 16F877A
DEFINE ARITH32 = AUTO
DEFINE WA = AUTO AS WORD
DEFINE DA = AUTO AS DWORD
DEFINE BB = AUTO
LET WA = 1234
LET DA = DA + 70000 - WA * 2 / 3 MOD 7 AND 255 OR 1 XOR 2
IF DA > 100000 THEN DEC BB
IF DA <= WA THEN BB = 0
IF DA = 5 THEN BB = 1 ELSE BB = 2
END
