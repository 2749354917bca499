' A program that reads the arithmetic error flag only through PEEK of its address (3Ch on the
' 16F84) still sees bit 7 set by an inline double-word addition that overflows, and cleared by
' one that does not: the flag updates are kept when PEEK is used.
' expect ram HI = 128
' expect ram LO = 0
DEFINE DEVICE = 16F84, WDT_OFF
DEFINE DA = AUTO AS DWORD
DEFINE DB = AUTO AS DWORD
DEFINE II = AUTO
DEFINE EE = AUTO
DEFINE HI = AUTO
DEFINE LO = AUTO
LET DA = 65535
FOR II = 1 TO 17
  LET DB = DA
  LET DA = DA + DB
NEXT II
PEEK EE, $3C
LET HI = EE AND $80
LET DA = 1
LET DA = DA + 1
PEEK EE, $3C
LET LO = EE AND $80
