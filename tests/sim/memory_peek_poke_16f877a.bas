' PEEK and POKE by address across the four banks of a 16F877A (above 255 through IRP, which is
' clear again afterwards), VARPTR, and RANDOM: three steps of the word state 1234h with the
' carry clear and the timer (counting RA4, which stays still) at 0 give E1E9h, 35EEh, 40D6h
' (the routine worked by hand); 300 further steps never repeat a value twice in a row.
' The statements stand above 800h and call $$RAND on page 0.
' expect ram L2C = 0x33
' expect ram 0x15C = 5
' expect ram 0xA0 = 0x77
' expect ram 0x1A1 = 0x99
' expect ram GOT0 = 0x42
' expect ram GOT1 = 0x77
' expect ram GOT3 = 0x99
' expect ram GOTV = 0x5A
' expect ram GOTP = 0x5A
' expect ram PTR = 0x5E
' expect ram PTRB = 0x21
' expect ram16 R1 = 0xE1E9
' expect ram16 R2 = 0x35EE
' expect ram16 R3 = 0x40D6
' expect ram STUCK = 0
' expect ram BSTUCK = 0
' expect ram IRPOFF = 0
' sim limit 4000000
DEFINE DEVICE = 16F877A, WDT_OFF
DEFINE TV = $5E
DEFINE L2C = $5C
DEFINE FAR = $1A1
DEFINE ADDR = AUTO
DEFINE VAL = AUTO
DEFINE GOT0 = AUTO
DEFINE GOT1 = AUTO
DEFINE GOT3 = AUTO
DEFINE GOTV = AUTO
DEFINE GOTP = $A2
DEFINE PTR = AUTO
DEFINE PTRB = $1A2
DEFINE RS = AUTO AS WORD
DEFINE R1 = AUTO AS WORD
DEFINE R2 = AUTO AS WORD
DEFINE R3 = AUTO AS WORD
DEFINE PW = AUTO AS WORD
DEFINE RB8 = AUTO
DEFINE PB = AUTO
DEFINE STUCK = AUTO
DEFINE BSTUCK = AUTO
DEFINE NN = AUTO AS WORD
DEFINE IRPOFF = AUTO
GOTO HIGHPAGE
ASM
 ORG 0A00h
ENDASM
HIGHPAGE: LET L2C = $33
POKE 348 5
LET IRPOFF = STATUS AND $80
LET ADDR = $A0
LET VAL = $77
POKE ADDR VAL
POKE 417 $99
LET TV = $42
PEEK GOT0 94
PEEK GOT1 ADDR
PEEK GOT3 417
LET VAL = $5A
VARPTR ADDR VAL
PEEK GOTV ADDR
PEEK GOTP ADDR
VARPTR PTR TV
VARPTR PTRB FAR
LET RS = $1234
ASM
 bcf status,0
ENDASM
RANDOM RS
LET R1 = RS
ASM
 bcf status,0
ENDASM
RANDOM RS
LET R2 = RS
ASM
 bcf status,0
ENDASM
RANDOM RS
LET R3 = RS
LET STUCK = 0
FOR NN = 1 TO 300
LET PW = RS
RANDOM RS
IF RS = PW THEN INC STUCK
NEXT NN
LET BSTUCK = 0
LET RB8 = 7
FOR NN = 1 TO 300
LET PB = RB8
RANDOM RB8
IF RB8 = PB THEN INC BSTUCK
NEXT NN
