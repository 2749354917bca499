' selfprog_loader.bas: a PIC16F877A (20 MHz crystal) counts on the LEDs of port D (RD0..RD7) and,
' while the button on RB0 is held (to ground, 10 kOhm pull-up to 5 V), enters its serial loader
' on RB7: 9600 baud, 8N1, one wire both ways (the host's TX through 1 kOhm to RB7, its RX straight
' to RB7, 5 V levels). The host reads words with "R" addr-high addr-low count, writes one with
' "W" addr-high addr-low data-high data-low checksum (the five bytes add up to 0), and "Q" brings
' the program back behind SELFPROG, where it counts on.
DEFINE DEVICE 16F877A, HS_OSC, WDT_OFF
XTAL 20
$SELFPRG 2, 6, 7
DEFINE COUNT = AUTO

      LET COUNT = 0
      TRIS RD, 0
LOOP: INC COUNT
      OUTPUT RD, COUNT
      IF RB.0 = 0 THEN SELFPROG
      WAIT 100
      GOTO LOOP
