#!/usr/bin/env python3
"""Writes i2c_slave_write_16f84.bas, i2c_slave_read_16f84.bas and i2c_slave_write_16c54.bas: an
I2C master played by 'sim level' lines at 5 kHz (RB0 SCL, RB1 SDA) against the compiled software
slave at A0h. Run it again after changing the transfers below."""
import os

PERIOD_US = 200
WRITES = [[0xA4, 0x55], [0xA0, 0x13, 0x35]]  # the first is for another slave
READ = [0x5A, 0xC3]                          # the slave's transmit buffer, read by the master


def bits(byte):
    return [(byte >> (7 - k)) & 1 for k in range(8)]


class Bus:
    """The master's changes and the intervals in which the slave holds SDA low."""

    def __init__(self):
        self.events, self.slave_low, self.t = [], [], 100

    def start(self):
        self.events += [(self.t, "RB1", 0), (self.t + 50, "RB0", 0)]
        self.base = self.t + 50

    def clock(self, master_bit, slave_bit=1, released_before=False):
        """One clock; the slave's bit stands from the falling edge before it to the one after it.
        After its acknowledge the slave releases SDA for a moment before the next bit."""
        self.events += [(self.base + 50, "RB1", master_bit), (self.base + 100, "RB0", 1),
                        (self.base + 200, "RB0", 0)]
        if slave_bit == 0:
            self.slave_low.append((self.base + (1 if released_before else 0), self.base + PERIOD_US))
        self.base += PERIOD_US

    def byte_to_slave(self, byte, acked):
        for b in bits(byte):
            self.clock(b)
        self.clock(1, 0 if acked else 1)

    def stop(self):
        self.events += [(self.base + 50, "RB1", 0), (self.base + 100, "RB0", 1), (self.base + 150, "RB1", 1)]
        self.t = self.base + 400

    def sda_edges(self, with_slave):
        sda = sorted((t, level) for t, pin, level in self.events if pin == "RB1")
        low = self.slave_low if with_slave else []
        times = sorted({t for t, _ in sda} | {x for a in low for x in a})
        edges, previous = 0, 1
        for x in times:
            level = 0 if any(a <= x < b for a, b in low) else [l for t, l in sda if t <= x][-1]
            edges += level != previous
            previous = level
        return edges

    def stimuli(self):
        return [f"' sim level {pin} = {level} at SERVE + {t}us" for t, pin, level in sorted(self.events)]


def write_test(device):
    bus = Bus()
    for transfer in WRITES:
        bus.start()
        ours = (transfer[0] & 0xFE) == 0xA0
        for byte in transfer:
            bus.byte_to_slave(byte, ours)
        bus.stop()
    own, both = bus.sda_edges(False), bus.sda_edges(True)
    head = [f"' The software slave (I2CINIT ... SLAVE) on a {device}, RB1 SDA and RB0 SCL: a master, played by the",
            "' stimuli below at 5 kHz, first writes 55h to A4h, which the slave lets pass, then 13h 35h to",
            "' A0h: both bytes land in BUF, ARG1 counts them and ERR_ bit 3 stays clear. The master's own",
            f"' changes make {own} SDA edges; the slave's acknowledges (SDA low through the ninth clock) add {both - own}.",
            "' Written by i2c_slave_stimuli.py.", "' sim pullup RB0 RB1"] + bus.stimuli()
    # on the 16C54 ERR_ lies where other parts have port C, and a BASIC line cannot read it there
    flags = "ERR_" if device == "16C54" else "FLAGS"
    head += ["' sim stop DONE", "' expect ram BUF = 13h", "' expect ram BUF+1 = 35h", "' expect ram BUF+2 = 0",
             "' expect ram ARG1 = 2", f"' expect ram {flags} = 0", f"' expect edges RB1 from SERVE to DONE = {both}"]
    # the 16C54 has no room for an array beside the runtime registers: three bytes in a row serve
    buffer = (["DEFINE BUF = AUTO", "DEFINE BUFB = AUTO", "DEFINE BUFC = AUTO", "LET BUFC = 0"] if device == "16C54"
              else ["DEFINE BUF = AUTO (3)", "LET BUF(2) = 0"])
    flag_lines = (["DEFINE FLAGS = AUTO"], ["LET FLAGS = ERR_ AND 8"]) if flags == "FLAGS" else ([], [])
    program = ([f"DEFINE DEVICE {device}, WDT_OFF"] + buffer + flag_lines[0] +
               ["I2CINIT RB,1,0,SLAVE,ADR=160,BUFFER=BUF", "SERVE:", "ASM", " call $$I2CSWT", "ENDASM"] +
               flag_lines[1] + ["DONE:"])
    return head + program


def read_test():
    bus = Bus()
    bus.start()
    bus.byte_to_slave(0xA1, True)
    for k, byte in enumerate(READ):
        for n, b in enumerate(bits(byte)):
            bus.clock(1, b, released_before=(k == 0 and n == 0))
        bus.clock(0 if k + 1 < len(READ) else 1)  # the master acknowledges all but the last
    bus.stop()
    own, both = bus.sda_edges(False), bus.sda_edges(True)
    head = ["' The software slave with separate buffers: a master, played by the stimuli below, reads two",
            "' bytes from A0h. The slave acknowledges the address and puts 5Ah and C3h from TX on SDA, most",
            "' significant bit first; the master's no-acknowledge and stop end the transfer: ARG1 = 2, ARG5",
            "' bits 4 to 6 say addressed, read, bytes moved; RX is untouched. The master alone would make",
            f"' {own} SDA edges, the slave's acknowledge and data bits make {both}.",
            "' Written by i2c_slave_stimuli.py.", "' sim pullup RB0 RB1"] + bus.stimuli()
    head += ["' sim stop DONE", "' expect ram ARG1 = 2", "' expect ram ARG5 = 70h", "' expect ram RX = 0",
             "' expect ram FLAGS = 0", f"' expect edges RB1 from SERVE to DONE = {both}"]
    program = ["DEFINE DEVICE 16F84, WDT_OFF", "DEFINE RX = AUTO (2)", "DEFINE TX = AUTO (2)",
               "DEFINE FLAGS = AUTO", "LET RX(0) = 0",
               f"LET TX(0) = ${READ[0]:02X}", f"LET TX(1) = ${READ[1]:02X}",
               "I2CINIT RB,1,0,SLAVE,ADR=160,RXBUF=RX,TXBUF=TX", "SERVE:", "ASM", " call $$I2CSWT", "ENDASM",
               "LET FLAGS = ERR_ AND 8", "DONE:"]
    return head + program


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    tests = (("i2c_slave_write_16f84.bas", write_test("16F84")), ("i2c_slave_read_16f84.bas", read_test()),
             ("i2c_slave_write_16c54.bas", write_test("16C54")))
    for name, lines in tests:
        with open(os.path.join(here, name), "w") as f:
            f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
