' Software serial on the GPIO port of a 12F509 (12-bit core, GP_ names the port) at 2400 baud
' and 4 MHz: SEROUT sends "O", SERIN receives a byte fed into GP1 and SEROUT echoes it. The
' routines wait for each bit by jumping to $$DLY, which jumps back by the continuation index.
' The variants serial_12f509_*.bas run the same program at other rates and crystals.
' sim serial GP1 2400 from READY = "K"
' sim stop DONE
' expect serial GP0 2400 from START to DONE = "OK" ~2%
' expect ram BIN = 75
DEFINE DEVICE 12F509, WDT_OFF
XTAL 4
DEFINE BIN = AUTO
START: SEROUT GP_,0,2400,"O"
READY: SERIN GP_,1,2400,BIN
SEROUT GP_,0,2400,BIN
WAIT 10
DONE: HIGH RB,2
