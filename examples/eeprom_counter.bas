' eeprom_counter.bas: a 16F84 (4 MHz crystal) counts how often it was started. The count lives
' in data EEPROM cell 0 (EEDATA gives it 0 when the chip is programmed); every start reads it,
' adds one, writes it back and shows it on eight LEDs at RB.0-RB.7 (each to ground through
' 330 ohms). Nothing is lost when the power goes: the next start goes on from there.
DEFINE DEVICE 16F84, WDT_OFF
XTAL 4
DEFINE COUNT = AUTO
DEFINE SHOWN = AUTO
EEDATA(0) 0

TRIS RB = 0
READ 0 COUNT
INC COUNT
WRITE 0 COUNT
READ 0 SHOWN
OUTPUT RB, SHOWN
