' DATA, READDATA and RESTORE on an 18F452: the values come in source order across several DATA
' lines (numbers, "$", "%" and strings) through table reads, two values to a program word;
' RESTORE without a label starts the list again and RESTORE L at the first value after L, also
' past the 256th value, where a read crosses into the pointer's high byte.
' expect ram D1 = 10
' expect ram D2 = 255
' expect ram D3 = 5
' expect ram D4 = 65
' expect ram D5 = 72
' expect ram D6 = 105
' expect ram AGAIN = 10
' expect ram FROML = 65
' expect ram FROML2 = 72
' expect ram FILL = 1
' expect ram E1 = 201
' expect ram E2 = 202
' expect ram E3 = 203
' expect ram LAST = 99
DEFINE DEVICE = 18F452, WDT_OFF
DEFINE D1 = AUTO
DEFINE D2 = AUTO
DEFINE D3 = AUTO
DEFINE D4 = AUTO
DEFINE D5 = AUTO
DEFINE D6 = AUTO
DEFINE AGAIN = AUTO
DEFINE FROML = AUTO
DEFINE FROML2 = AUTO
DEFINE FILL = AUTO
DEFINE E1 = AUTO
DEFINE E2 = AUTO
DEFINE E3 = AUTO
DEFINE LAST = AUTO
READDATA D1 D2 D3
READDATA D4
READDATA D5 D6
READDATA FILL
RESTORE
READDATA AGAIN
RESTORE TEXT
READDATA FROML FROML2
RESTORE EDGE
READDATA E1 E2 E3 LAST
GOTO OVER
DATA 10, $FF
DATA %101
TEXT: DATA "A", "Hi"
DATA 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1
DATA 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2
DATA 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3
DATA 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4
DATA 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5
DATA 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6
DATA 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7
DATA 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8
EDGE: DATA 201, 202
DATA 203, 99
OVER:
