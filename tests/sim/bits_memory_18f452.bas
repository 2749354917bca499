' Bit, shift and memory statements on an 18-series core: the word walks reach bank 1 through
' FSR0H (up with POSTINC0 for ROTL, down with POSTDEC0 for SHR), a byte in bank 1 is shifted
' through movlb with its destination written out, PEEK and POKE above 255 set FSR0H from the
' address, and $$RAND mixes in TMR0L (still at 0: the timer counts its pin), giving E1E9h from
' 1234h as on the 14-bit cores. The bank-1 values are set and read by address.
' expect ram GL = 0x03
' expect ram GH = 0x00
' expect ram GB = 0x02
' expect ram DL = 0x80
' expect ram DH = 0x00
' expect ram SW = 0xC3
' expect ram16 WP = 0x0255
' expect ram 0x12C = 5
' expect ram GOT = 5
' expect ram16 RS = 0xE1E9
DEFINE DEVICE = 18F452, WDT_OFF
DEFINE W1 = $120 AS WORD
DEFINE B1 = $122
DEFINE W2 = $124 AS WORD
DEFINE DL = AUTO
DEFINE DH = AUTO
DEFINE WP = AUTO AS WORD
DEFINE SW = AUTO
DEFINE BN = AUTO
DEFINE GOT = AUTO
DEFINE GL = AUTO
DEFINE GH = AUTO
DEFINE GB = AUTO
DEFINE RS = AUTO AS WORD
POKE 288 1
POKE 289 128
ROTL W1
PEEK GL 288
PEEK GH 289
POKE 290 $81
SHL B1
PEEK GB 290
POKE 292 0
POKE 293 1
SHR W2
PEEK DL 292
PEEK DH 293
LET SW = $3C
SWAP SW
LET WP = $AA55
LET BN = 9
BITPOS WP BN
POKE 300 5
PEEK GOT 300
LET RS = $1234
ASM
 bcf status,0
ENDASM
RANDOM RS
