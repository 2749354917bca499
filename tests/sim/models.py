"""The other side of a simulated run: decoders and device models fed from pin timelines.

A timeline is the list of (cycle, level) of one pin, one entry per change, the first entry the
level at the start of the run. Everything here works in instruction cycles; the caller converts
times with the crystal frequency. Nothing here starts gpsim, so the harness's own tests can feed
hand-made timelines.
"""


def level_at(timeline, cycle):
    """The level of a pin at a cycle: the last change at or before it."""
    level = timeline[0][1] if timeline else 1
    for at, value in timeline:
        if at > cycle:
            break
        level = value
    return level


def edges(timeline, start=0, end=None):
    """(cycle, new level) of each change within [start, end)."""
    return [(c, v) for i, (c, v) in enumerate(timeline)
            if i > 0 and c >= start and (end is None or c < end) and v != timeline[i - 1][1]]


# ---- asynchronous serial ---------------------------------------------------------------------

def decode_serial(timeline, bit_cycles, start=0, end=None, parity=None):
    """Frames (start bit 0, 8 data bits LSB first, optional parity, stop 1) on an idle-high line.

    Returns (bytes, worst bit-time error in percent, problems). The error compares the length of
    every run of equal bits inside a frame with the nominal bit time: a start bit of 110 cycles at
    104 cycles per bit is 5.8 %."""
    data, worst, problems = [], 0.0, []
    changes = edges(timeline, start, end)
    frame_bits = 10 + (1 if parity else 0)
    i = 0
    while i < len(changes):
        at, value = changes[i]
        if value != 0:
            i += 1
            continue
        byte = 0
        for k in range(8):
            byte |= level_at(timeline, at + (1.5 + k) * bit_cycles) << k
        bits = [0] + [(byte >> k) & 1 for k in range(8)]
        if parity:
            p = level_at(timeline, at + 9.5 * bit_cycles)
            ones = bin(byte).count("1") + p
            if (ones % 2 == 1) != (parity == "odd"):
                problems.append(f"parity error in byte {len(data) + 1}")
            bits.append(p)
        stop_at = at + (frame_bits - 0.5) * bit_cycles
        if level_at(timeline, stop_at) != 1:
            problems.append(f"no stop bit after byte {len(data) + 1} (framing error)")
        frame_end = at + (frame_bits - 0.5) * bit_cycles
        inside = [c for c, _ in changes if at <= c < frame_end]
        # each run between two edges of the frame holds a whole number of bits
        for a, b in zip(inside, inside[1:]):
            n = max(1, round((b - a) / bit_cycles))
            worst = max(worst, abs((b - a) / n - bit_cycles) / bit_cycles * 100)
        data.append(byte)
        while i < len(changes) and changes[i][0] < stop_at:
            i += 1
    return bytes(data), worst, problems


def serial_stimulus(data, bit_cycles, start, parity=None, stop_bits=1):
    """(cycle, level) changes that send bytes on an idle-high line, one frame after the other."""
    out, t = [], start
    for byte in data:
        bits = [0] + [(byte >> k) & 1 for k in range(8)]
        if parity:
            bits.append((bin(byte).count("1") + (1 if parity == "odd" else 0)) % 2)
        bits += [1] * stop_bits
        for b in bits:
            out.append((round(t), b))
            t += bit_cycles
    return out


# ---- measures ---------------------------------------------------------------------------------

def pulses(timeline, level, start=0, end=None):
    """(begin, width) of each complete pulse at a level within the window."""
    result, begin = [], None
    for at, value in edges(timeline, start, end):
        if value == level:
            begin = at
        elif begin is not None:
            result.append((begin, at - begin))
            begin = None
    return result


def periods(timeline, start=0, end=None):
    """Cycles between successive rising edges within the window."""
    rising = [c for c, v in edges(timeline, start, end) if v == 1]
    return [b - a for a, b in zip(rising, rising[1:])]


# ---- HD44780-compatible character LCD ----------------------------------------------------------

CLEAR_US, HOME_US, COMMAND_US = 1520, 1520, 37
POWER_ON_US = 15000
# the 8-bit function sets of the initialisation by instruction: 4.1 ms after the first, 100 us
# after the second (the controller has not yet measured its own busy time)
INIT_WAITS_US = (4100, 100)


class Lcd:
    """A character LCD fed with the bus levels at each falling edge of E."""

    def __init__(self, lines=2, columns=16, us_per_cycle=1.0):
        self.lines, self.columns, self.us = lines, columns, us_per_cycle
        self.ddram = [0x20] * 128
        self.cgram = [0] * 64
        self.address, self.in_cgram, self.increment, self.shift_display = 0, False, True, False
        self.display_shift = 0
        self.eight_bit, self.pending_nibble = True, None
        self.busy_until, self.init_sets = POWER_ON_US, 0
        self.problems, self.writes = [], 0

    def line_start(self, n):
        if self.lines == 1:
            return 0
        starts = [0, 0x40, self.columns, 0x40 + self.columns]
        return starts[n - 1]

    def line_text(self, n):
        """A line as shown: a display shift moves the window round the 40 addresses of each
        line of a 2- or 4-line display (80 on one line)."""
        base = self.line_start(n)
        length = 80 if self.lines == 1 else 40
        first = 0 if self.lines == 1 or n in (1, 3) else 0x40
        return "".join(chr(self.ddram[first + (base - first + self.display_shift + k) % length])
                       for k in range(self.columns))

    def strobe(self, cycle, rs, data, rw=0, four_bit_bus=True):
        """One falling edge of E with RS, RW and the data bus (D4-D7 in bits 4-7 on a 4-bit bus)."""
        if rw:
            return
        if self.eight_bit:
            # D0-D3 of a 4-bit wiring are not connected and read as 0
            self.execute(cycle, rs, data & 0xF0 if four_bit_bus else data)
        elif self.pending_nibble is None:
            self.pending_nibble = data & 0xF0
        else:
            byte = self.pending_nibble | (data >> 4)
            self.pending_nibble = None
            self.execute(cycle, rs, byte)

    def execute(self, cycle, rs, byte):
        now = cycle * self.us
        if now < self.busy_until:
            what = f"data {byte:02X}h" if rs else f"command {byte:02X}h"
            self.problems.append(f"{what} at {now:.0f} us, {self.busy_until - now:.0f} us before the "
                                 f"controller was ready")
        self.busy_until = now + (self.run_data(byte) if rs else self.run_command(byte))

    def run_data(self, byte):
        if self.in_cgram:
            self.cgram[self.address & 0x3F] = byte & 0x1F
        else:
            self.ddram[self.address & 0x7F] = byte
            if self.shift_display:
                self.display_shift += 1 if self.increment else -1
        self.address = self.next_address(self.address, 1 if self.increment else -1)
        self.writes += 1
        return COMMAND_US

    def next_address(self, address, step):
        """The address counter after a write: one line runs 00h-4Fh, two (and four) lines run
        00h-27h and 40h-67h, the end of one going on at the start of the other."""
        if self.in_cgram:
            return (address + step) & 0x3F
        if self.lines == 1:
            return (address + step) % 80
        order = list(range(0x00, 0x28)) + list(range(0x40, 0x68))
        k = order.index(address) if address in order else 0
        return order[(k + step) % len(order)]

    def run_command(self, byte):
        if byte & 0x80:
            self.address, self.in_cgram = byte & 0x7F, False
        elif byte & 0x40:
            self.address, self.in_cgram = byte & 0x3F, True
        elif byte & 0x20:
            was_eight = self.eight_bit
            self.eight_bit = bool(byte & 0x10)
            if was_eight and self.init_sets < len(INIT_WAITS_US):
                self.init_sets += 1
                return INIT_WAITS_US[self.init_sets - 1]
        elif byte & 0x10:
            if byte & 0x08:
                # R/L = 0 shifts the display left: the window moves on to later addresses
                self.display_shift += -1 if byte & 0x04 else 1
            else:
                self.address += 1 if byte & 0x04 else -1
        elif byte & 0x08:
            pass  # display on/off, cursor and blink: nothing the text shows
        elif byte & 0x04:
            self.increment, self.shift_display = bool(byte & 0x02), bool(byte & 0x01)
        elif byte & 0x02:
            self.address, self.display_shift, self.in_cgram = 0, 0, False
            return HOME_US
        elif byte & 0x01:
            self.ddram = [0x20] * 128
            self.address, self.display_shift, self.increment, self.in_cgram = 0, 0, True, False
            return CLEAR_US
        return COMMAND_US


# ---- I2C EEPROM (24C02-like) --------------------------------------------------------------------

class I2cEeprom:
    """A 256-byte serial EEPROM at address A0h: byte and page write (8-byte pages), current,
    random and sequential read, and a 5 ms write cycle during which it does not acknowledge.

    Fed with each change of SCL or SDA; answers with the level it drives on SDA (0) or None."""

    WRITE_CYCLE_US = 5000

    def __init__(self, address=0xA0, us_per_cycle=1.0):
        self.device, self.us = address & 0xFE, us_per_cycle
        self.mem = [0xFF] * 256
        self.pointer, self.busy_until = 0, -1.0
        self.scl, self.sda = 1, 1
        self.state, self.bits, self.count, self.drive = "idle", 0, 0, None
        self.open = False            # a transfer began since the last start or stop
        self.transfers = []          # [kind 'W'/'R', address byte, [bytes], acked address?]
        self.conditions = ""         # "S" and "P": every change of SDA while SCL is high
        self.problems = []
        self.scl_since = None        # cycle of the last SCL edge seen
        self.scl_phases = []         # (level, first cycle, cycles) of each phase between two edges

    def change(self, cycle, scl, sda):
        old_scl, old_sda = self.scl, self.sda
        self.scl, self.sda = scl, sda
        if old_scl != scl:
            if self.scl_since is not None:
                self.scl_phases.append((old_scl, self.scl_since, cycle - self.scl_since))
            self.scl_since = cycle
        if old_scl and scl and old_sda != sda:
            self.start(cycle) if sda == 0 else self.stop(cycle)
        elif not old_scl and scl:
            self.rising(sda)
        elif old_scl and not scl:
            self.falling()
        return self.drive

    def start(self, cycle):
        self.state, self.bits, self.count, self.drive = "address", 0, 0, None
        self.open = False
        self.conditions += "S"
        self.now = cycle * self.us

    def stop(self, cycle):
        self.conditions += "P"
        # only the stop that ends a data write starts the write cycle, not a later one on an idle bus
        t = self.transfers[-1] if self.transfers and self.open else None
        self.open = False
        if t and t[0] == "W" and t[3] and len(t[2]) > 1:
            self.busy_until = cycle * self.us + self.WRITE_CYCLE_US
        self.state, self.drive = "idle", None

    def rising(self, sda):
        if self.state in ("address", "write"):
            self.bits = (self.bits << 1) | sda
            self.count += 1
        elif self.state == "master-ack":
            self.state = "read" if sda == 0 else "idle"
            if sda == 0:
                self.count, self.bits = 0, self.mem[self.pointer]

    def falling(self):
        if self.state == "ack":
            # the acknowledge clock is over: release SDA, then send or receive the next byte
            self.drive, self.count = None, 0
            self.state = self.after_ack
            if self.state == "read":
                self.bits = self.mem[self.pointer]
                self.send_bit()
            return
        if self.state == "read":
            if self.count < 8:
                self.send_bit()
            else:
                self.pointer = (self.pointer + 1) & 0xFF
                self.drive, self.state = None, "master-ack"
            return
        if self.state in ("address", "write") and self.count == 8:
            self.byte_received(self.bits & 0xFF)
            self.bits, self.count = 0, 0

    def send_bit(self):
        bit = (self.bits >> (7 - self.count)) & 1
        self.drive = None if bit else 0
        self.count += 1
        if self.count == 8:
            self.transfers[-1][2].append(self.bits)

    def byte_received(self, byte):
        if self.state == "address":
            busy = self.now < self.busy_until
            ours = (byte & 0xFE) == self.device and not busy
            self.transfers.append(["R" if byte & 1 else "W", byte, [], ours])
            self.open = True
            if not ours:
                self.state, self.drive = "idle", None
                return
            self.after_ack = "read" if byte & 1 else "write"
            self.first_data = True
        else:
            t = self.transfers[-1]
            t[2].append(byte)
            if self.first_data:
                self.pointer = byte
            else:
                self.mem[self.pointer] = byte
                self.pointer = (self.pointer & 0xF8) | ((self.pointer + 1) & 7)
            self.first_data = False
            self.after_ack = "write"
        self.state, self.drive = "ack", 0


class Ps2Host:
    """The host end of a PS/2 keyboard link; the device makes the clock.

    Device to host: a frame starts with data low at a falling clock edge; the host reads start,
    eight data bits (least significant first), odd parity and stop at the falling edges.
    Host to device: after the request (clock held low, data low, clock released: the test's own
    stimuli) the host puts data bit k on the line at the device's k-th falling clock edge, then
    parity, then releases the line for the stop bit, and expects the device to hold data low at
    the falling edge after it (the acknowledge).

    Fed with each change of clock or data; answers with the level it drives on data (0) or None."""

    def __init__(self, send=()):
        self.clk, self.data = 1, 1
        self.received, self.problems = [], []
        self.frame = None                 # bits of the device's frame being read
        self.queue = list(send)           # bytes still to send to the device
        self.out_bits, self.drive = None, None
        self.acks = 0
        self.requested = False

    def change(self, clk, data):
        old_clk, old_data = self.clk, self.data
        self.clk, self.data = clk, data
        if old_data and not data and not clk and self.out_bits is None:
            self.requested = True         # data pulled low while the clock is held low
        if not old_clk and clk and self.requested and data == 0 and self.queue:
            self.requested = False
            self.begin_send(self.queue.pop(0))
        elif old_clk and not clk:
            self.falling(data)
        return self.drive

    def begin_send(self, byte):
        bits = [(byte >> k) & 1 for k in range(8)]
        self.out_bits = bits + [1 - sum(bits) % 2, 1]
        self.drive = 0                    # the start bit, already on the line

    def falling(self, data):
        if self.out_bits is not None:
            return self.send_step(data)
        if self.frame is None:
            if data == 0:
                self.frame = [0]
            return
        self.frame.append(data)
        if len(self.frame) == 11:
            self.end_frame(self.frame)
            self.frame = None

    def send_step(self, data):
        if self.out_bits:
            self.drive = None if self.out_bits.pop(0) else 0
            return
        if data == 0:
            self.acks += 1
        else:
            self.problems.append("the device did not acknowledge a byte")
        self.out_bits, self.drive = None, None

    def end_frame(self, bits):
        byte = sum(b << k for k, b in enumerate(bits[1:9]))
        if bits[10] != 1:
            self.problems.append(f"frame {byte:02X}h has no stop bit")
        elif (sum(bits[1:10]) % 2) != 1:
            self.problems.append(f"frame {byte:02X}h has a parity error")
        self.received.append(byte)
