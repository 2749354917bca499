' Mode 4 on an 18F4520 at 20 MHz, loader pin RB7: the loader lies below 200h (a jump at the cold
' start passes it by), SELFPROG enters it and 'Q' brings the program back. This part writes
' 32-byte blocks: the host writes the 16 words at 2000h in order; after the first four nothing is
' written yet (gpsim reads the erased words as 0000h), the last word starts the write. gpsim
' keeps only 8 holding registers for this part, so only the block's last four words are read
' back. A write at 0100h, inside the loader, is refused. The program gets its GIE back.
' sim xtal 20
' sim limit 3000000
' sim serial RB7 9600 from $$SPBIOS + 1ms = "W\x20\x00\x01\x01\xDE"
' sim serial RB7 9600 from $$SPBIOS + 21ms = "W\x20\x02\x02\x02\xDA"
' sim serial RB7 9600 from $$SPBIOS + 41ms = "W\x20\x04\x03\x03\xD6"
' sim serial RB7 9600 from $$SPBIOS + 61ms = "W\x20\x06\x04\x04\xD2"
' sim serial RB7 9600 from $$SPBIOS + 81ms = "R\x20\x00\x04"
' sim serial RB7 9600 from $$SPBIOS + 101ms = "W\x20\x08\x05\x05\xCE"
' sim serial RB7 9600 from $$SPBIOS + 121ms = "W\x20\x0A\x06\x06\xCA"
' sim serial RB7 9600 from $$SPBIOS + 141ms = "W\x20\x0C\x07\x07\xC6"
' sim serial RB7 9600 from $$SPBIOS + 161ms = "W\x20\x0E\x08\x08\xC2"
' sim serial RB7 9600 from $$SPBIOS + 181ms = "W\x20\x10\x09\x09\xBE"
' sim serial RB7 9600 from $$SPBIOS + 201ms = "W\x20\x12\x0A\x0A\xBA"
' sim serial RB7 9600 from $$SPBIOS + 221ms = "W\x20\x14\x0B\x0B\xB6"
' sim serial RB7 9600 from $$SPBIOS + 241ms = "W\x20\x16\x0C\x0C\xB2"
' sim serial RB7 9600 from $$SPBIOS + 261ms = "W\x20\x18\x0D\x0D\xAE"
' sim serial RB7 9600 from $$SPBIOS + 281ms = "W\x20\x1A\x0E\x0E\xAA"
' sim serial RB7 9600 from $$SPBIOS + 301ms = "W\x20\x1C\x0F\x0F\xA6"
' sim serial RB7 9600 from $$SPBIOS + 321ms = "W\x20\x1E\x10\x10\xA2"
' sim serial RB7 9600 from $$SPBIOS + 341ms = "R\x20\x18\x04"
' sim serial RB7 9600 from $$SPBIOS + 361ms = "W\x01\x00\x12\x34\xB9"
' sim serial RB7 9600 from $$SPBIOS + 381ms = "Q"
' expect serial RB7 9600 from $$SPBIOS = "W\x20\x00\x01\x01\xDEKW\x20\x02\x02\x02\xDAKW\x20\x04\x03\x03\xD6KW\x20\x06\x04\x04\xD2KR\x20\x00\x04\x00\x00\x00\x00\x00\x00\x00\x00\x00W\x20\x08\x05\x05\xCEKW\x20\x0A\x06\x06\xCAKW\x20\x0C\x07\x07\xC6KW\x20\x0E\x08\x08\xC2KW\x20\x10\x09\x09\xBEKW\x20\x12\x0A\x0A\xBAKW\x20\x14\x0B\x0B\xB6KW\x20\x16\x0C\x0C\xB2KW\x20\x18\x0D\x0D\xAEKW\x20\x1A\x0E\x0E\xAAKW\x20\x1C\x0F\x0F\xA6KW\x20\x1E\x10\x10\xA2KR\x20\x18\x04\x0D\x0D\x0E\x0E\x0F\x0F\x10\x10\x8CW\x01\x00\x12\x34\xB9AQK"
' expect ram XV = 2
' expect ram INTCON = 80h..0FFh
DEFINE DEVICE = 18F4520, HS_OSC, WDT_OFF
XTAL 20
$SELFPRG 4, 3969, 7
DEFINE XV = AUTO
LET XV = 1
SET GIE
SELFPROG
LET XV = XV + 1
