' The software slave with separate buffers: a master, played by the stimuli below, reads two
' bytes from A0h. The slave acknowledges the address and puts 5Ah and C3h from TX on SDA, most
' significant bit first; the master's no-acknowledge and stop end the transfer: ARG1 = 2, ARG5
' bits 4 to 6 say addressed, read, bytes moved; RX is untouched. The master alone would make
' 10 SDA edges, the slave's acknowledge and data bits make 22.
' Written by i2c_slave_stimuli.py.
' sim pullup RB0 RB1
' sim level RB1 = 0 at SERVE + 100us
' sim level RB0 = 0 at SERVE + 150us
' sim level RB1 = 1 at SERVE + 200us
' sim level RB0 = 1 at SERVE + 250us
' sim level RB0 = 0 at SERVE + 350us
' sim level RB1 = 0 at SERVE + 400us
' sim level RB0 = 1 at SERVE + 450us
' sim level RB0 = 0 at SERVE + 550us
' sim level RB1 = 1 at SERVE + 600us
' sim level RB0 = 1 at SERVE + 650us
' sim level RB0 = 0 at SERVE + 750us
' sim level RB1 = 0 at SERVE + 800us
' sim level RB0 = 1 at SERVE + 850us
' sim level RB0 = 0 at SERVE + 950us
' sim level RB1 = 0 at SERVE + 1000us
' sim level RB0 = 1 at SERVE + 1050us
' sim level RB0 = 0 at SERVE + 1150us
' sim level RB1 = 0 at SERVE + 1200us
' sim level RB0 = 1 at SERVE + 1250us
' sim level RB0 = 0 at SERVE + 1350us
' sim level RB1 = 0 at SERVE + 1400us
' sim level RB0 = 1 at SERVE + 1450us
' sim level RB0 = 0 at SERVE + 1550us
' sim level RB1 = 1 at SERVE + 1600us
' sim level RB0 = 1 at SERVE + 1650us
' sim level RB0 = 0 at SERVE + 1750us
' sim level RB1 = 1 at SERVE + 1800us
' sim level RB0 = 1 at SERVE + 1850us
' sim level RB0 = 0 at SERVE + 1950us
' sim level RB1 = 1 at SERVE + 2000us
' sim level RB0 = 1 at SERVE + 2050us
' sim level RB0 = 0 at SERVE + 2150us
' sim level RB1 = 1 at SERVE + 2200us
' sim level RB0 = 1 at SERVE + 2250us
' sim level RB0 = 0 at SERVE + 2350us
' sim level RB1 = 1 at SERVE + 2400us
' sim level RB0 = 1 at SERVE + 2450us
' sim level RB0 = 0 at SERVE + 2550us
' sim level RB1 = 1 at SERVE + 2600us
' sim level RB0 = 1 at SERVE + 2650us
' sim level RB0 = 0 at SERVE + 2750us
' sim level RB1 = 1 at SERVE + 2800us
' sim level RB0 = 1 at SERVE + 2850us
' sim level RB0 = 0 at SERVE + 2950us
' sim level RB1 = 1 at SERVE + 3000us
' sim level RB0 = 1 at SERVE + 3050us
' sim level RB0 = 0 at SERVE + 3150us
' sim level RB1 = 1 at SERVE + 3200us
' sim level RB0 = 1 at SERVE + 3250us
' sim level RB0 = 0 at SERVE + 3350us
' sim level RB1 = 1 at SERVE + 3400us
' sim level RB0 = 1 at SERVE + 3450us
' sim level RB0 = 0 at SERVE + 3550us
' sim level RB1 = 0 at SERVE + 3600us
' sim level RB0 = 1 at SERVE + 3650us
' sim level RB0 = 0 at SERVE + 3750us
' sim level RB1 = 1 at SERVE + 3800us
' sim level RB0 = 1 at SERVE + 3850us
' sim level RB0 = 0 at SERVE + 3950us
' sim level RB1 = 1 at SERVE + 4000us
' sim level RB0 = 1 at SERVE + 4050us
' sim level RB0 = 0 at SERVE + 4150us
' sim level RB1 = 1 at SERVE + 4200us
' sim level RB0 = 1 at SERVE + 4250us
' sim level RB0 = 0 at SERVE + 4350us
' sim level RB1 = 1 at SERVE + 4400us
' sim level RB0 = 1 at SERVE + 4450us
' sim level RB0 = 0 at SERVE + 4550us
' sim level RB1 = 1 at SERVE + 4600us
' sim level RB0 = 1 at SERVE + 4650us
' sim level RB0 = 0 at SERVE + 4750us
' sim level RB1 = 1 at SERVE + 4800us
' sim level RB0 = 1 at SERVE + 4850us
' sim level RB0 = 0 at SERVE + 4950us
' sim level RB1 = 1 at SERVE + 5000us
' sim level RB0 = 1 at SERVE + 5050us
' sim level RB0 = 0 at SERVE + 5150us
' sim level RB1 = 1 at SERVE + 5200us
' sim level RB0 = 1 at SERVE + 5250us
' sim level RB0 = 0 at SERVE + 5350us
' sim level RB1 = 1 at SERVE + 5400us
' sim level RB0 = 1 at SERVE + 5450us
' sim level RB0 = 0 at SERVE + 5550us
' sim level RB1 = 0 at SERVE + 5600us
' sim level RB0 = 1 at SERVE + 5650us
' sim level RB1 = 1 at SERVE + 5700us
' sim stop DONE
' expect ram ARG1 = 2
' expect ram ARG5 = 70h
' expect ram RX = 0
' expect ram FLAGS = 0
' expect edges RB1 from SERVE to DONE = 22
DEFINE DEVICE 16F84, WDT_OFF
DEFINE RX = AUTO (2)
DEFINE TX = AUTO (2)
DEFINE FLAGS = AUTO
LET RX(0) = 0
LET TX(0) = $5A
LET TX(1) = $C3
I2CINIT RB,1,0,SLAVE,ADR=160,RXBUF=RX,TXBUF=TX
SERVE:
ASM
 call $$I2CSWT
ENDASM
LET FLAGS = ERR_ AND 8
DONE:
