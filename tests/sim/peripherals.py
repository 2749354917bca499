"""Simulated runs with the outside world attached: stimuli into pins and models of a serial
terminal, a character LCD, an I2C EEPROM and pin measures (see README.md for the lines).

gpsim runs as an interactive session. It stops after every write to a watched port or direction
register (12-bit cores: before every tris instruction, which gpsim cannot log), at the labels the
lines name and at the cycle of the next stimulus change; the harness then reads the pin levels from
gpsim, so TRIS, open-drain pins and external drivers come out as gpsim models them. Inputs are
driven by a pull-up module per pin whose voltage the harness sets; an I2C slave answers at the
same stop at which the master changed a line.
"""
import os
import re
import select
import subprocess
import time

import models

PORT_NAMES = {"RA": "porta", "RB": "portb", "RC": "portc", "RD": "portd", "RE": "porte", "GP": "gpio"}
PORT_ADDRESS = {"RA": 5, "RB": 6, "RC": 7, "RD": 8, "RE": 9, "GP": 6}
MAX_STOPS = 200_000
PULL_OHMS = 10_000


class LineError(ValueError):
    pass


def split_pin(text):
    m = re.match(r"(R[A-E]|GP)\.?([0-7])$", text.upper())
    if not m:
        raise LineError(f"cannot read pin '{text}'")
    return m.group(1), int(m.group(2))


def parse_text(text):
    """A quoted text with \\r \\n \\t \\\\ \\" and \\xNN escapes, as bytes."""
    m = re.match(r'\s*"((?:[^"\\]|\\.)*)"\s*(.*)$', text)
    if not m:
        raise LineError(f"expected a quoted text in '{text}'")
    body, out, i = m.group(1), bytearray(), 0
    while i < len(body):
        c = body[i]
        if c == "\\":
            n = body[i + 1]
            if n == "x":
                out.append(int(body[i + 2:i + 4], 16))
                i += 4
                continue
            out.append({"r": 13, "n": 10, "t": 9, "0": 0}.get(n, ord(n)))
            i += 2
            continue
        out.append(ord(c))
        i += 1
    return bytes(out), m.group(2).strip()


def parse_bytes(text):
    return [int(t[:-1] if t.lower().endswith("h") else t, 16) for t in text.split()]


class Clock:
    """Times, frequencies and tolerances in the units of the lines, as instruction cycles."""

    def __init__(self, mhz=4.0):
        self.mhz = mhz

    def cycles(self, text):
        m = re.match(r"([\d.]+)\s*(us|ms|s|cycles?)?$", text.strip())
        if not m:
            raise LineError(f"cannot read time '{text}'")
        value, unit = float(m.group(1)), m.group(2) or "cycles"
        scale = {"us": 1e-6, "ms": 1e-3, "s": 1.0}.get(unit)
        return value if scale is None else value * scale * self.mhz * 1e6 / 4

    def hertz_cycles(self, text):
        """A frequency (Hz, kHz) as the cycles of one period."""
        m = re.match(r"([\d.]+)\s*(k?Hz)$", text.strip(), re.IGNORECASE)
        if not m:
            raise LineError(f"cannot read frequency '{text}'")
        hz = float(m.group(1)) * (1000 if m.group(2).lower() == "khz" else 1)
        return self.mhz * 1e6 / 4 / hz

    def us(self, cycles):
        return cycles * 4 / self.mhz


def split_tolerance(text):
    """'= 100us ~2us' -> ('100us', '2us'); no tilde -> (text, None)."""
    value, _, tol = text.partition("~")
    return value.strip(), (tol.strip() or None)


def within(actual, want, tol, clock, default_percent=0.0):
    if tol is None:
        limit = want * default_percent / 100
    elif tol.endswith("%"):
        limit = want * float(tol[:-1]) / 100
    else:
        limit = clock.cycles(tol)
    return abs(actual - want) <= limit + 1e-9


class Anchor:
    """A point of a run: a label's first execution plus an offset, or a cycle from the start."""

    def __init__(self, text, clock):
        m = re.match(r"(\S+?)\s*(?:\+\s*(\S+))?$", text.strip())
        self.label, offset = m.group(1), m.group(2)
        if re.match(r"[\d.]+\s*(us|ms|s|cycles?)?$", self.label):
            self.label, offset = None, m.group(1)
        self.offset = clock.cycles(offset) if offset else 0

    def cycle(self, seen):
        if self.label is None:
            return self.offset
        base = seen.get(self.label.upper())
        return None if base is None else base + self.offset


class World:
    """What the test file puts around the chip, and what it expects to see there."""

    def __init__(self):
        self.clock = Clock()
        self.settings, self.expectations = [], []

    def add_setting(self, key, value, number):
        if key == "xtal":
            self.clock.mhz = float(value.replace("MHz", "").strip())
        elif key in ("pullup", "drive", "level", "pulse", "square", "serial", "key", "lcd", "i2c", "sample", "ps2"):
            self.settings.append((number, key, value))
        else:
            return False
        return True

    def add_expectation(self, what, rest, number):
        if what not in ("serial", "lcd", "i2c", "pulse", "period", "frequency", "duty", "edges", "ps2"):
            return False
        self.expectations.append((number, what, rest))
        return True

    def active(self):
        return bool(self.settings or self.expectations)


class Session:
    """gpsim driven command by command; every answer ends at an echoed marker."""

    def __init__(self, processor, hex_path, work, timeout=60):
        self.proc = subprocess.Popen(["gpsim", "-i", "-S", "disable", "-p", processor, hex_path], cwd=work,
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.buffer, self.count, self.deadline = b"", 0, time.time() + timeout

    def cmd(self, *lines):
        self.count += 1
        mark = f"@@K{self.count}@@"
        self.proc.stdin.write(("\n".join(lines) + f"\necho {mark}\n").encode())
        self.proc.stdin.flush()
        pattern = re.compile(("^" + mark + "$").encode(), re.M)
        while True:
            m = pattern.search(self.buffer)
            if m:
                out, self.buffer = self.buffer[:m.start()], self.buffer[m.end():]
                return out.decode(errors="replace")
            left = self.deadline - time.time()
            ready, _, _ = select.select([self.proc.stdout], [], [], max(0.0, left))
            if not ready:
                raise RuntimeError("gpsim did not finish within 60 s (run stopped): is the stop label "
                                   "reached, is 'sim limit' too high for the stops asked for?")
            data = os.read(self.proc.stdout.fileno(), 65536)
            if not data:
                raise RuntimeError("gpsim ended unexpectedly")
            self.buffer += data

    def close(self):
        try:
            self.proc.stdin.write(b"quit\n")
            self.proc.stdin.flush()
            self.proc.wait(timeout=5)
        except (OSError, subprocess.TimeoutExpired):
            self.proc.kill()
            self.proc.wait()


def tris_addresses(hex_path):
    """Program addresses of 12-bit tris instructions (words 0005h-0007h), from the HEX file."""
    words = {}
    base = 0
    with open(hex_path) as f:
        for line in f:
            line = line.strip()
            if not line.startswith(":"):
                continue
            raw = bytes.fromhex(line[1:])
            count, address, kind, data = raw[0], (raw[1] << 8) | raw[2], raw[3], raw[4:4 + raw[0]]
            if kind == 4:
                base = ((data[0] << 8) | data[1]) << 16
            if kind == 0:
                for k in range(0, count - 1, 2):
                    words[(base + address + k) // 2] = data[k] | (data[k + 1] << 8)
    return sorted(a for a, w in words.items() if 5 <= w <= 7 and a < 0x800)


class Run:
    """One run of the program with the world attached; collects pin timelines and model state."""

    def __init__(self, world, symbols, address_of, twelve_bit):
        self.world, self.symbols, self.address_of, self.twelve = world, symbols, address_of, twelve_bit
        self.clock = world.clock
        self.watched = set()            # (port, bit)
        self.driven = {}                # (port, bit) -> module name
        self.labels = set()
        self.events = []                # (anchor, key, value): key = pin or switch
        self.lcd = self.i2c = self.ps2 = None
        self.lcd_pins = {}
        self.i2c_pins = None
        self.timelines = {}
        self.seen = {}
        self.problems = []
        self.sample_every = None
        self.final_reads, self.final_values = [], []
        for number, key, value in world.settings:
            try:
                getattr(self, "set_" + key)(value)
            except (LineError, ValueError, IndexError) as e:
                raise LineError(f"line {number}: {e}")
        for number, what, rest in world.expectations:
            for pin in re.findall(r"\b(?:R[A-E]|GP)\.?[0-7]\b", rest.split("=")[0].upper()):
                self.watch(split_pin(pin))
            for label in re.findall(r"\b(?:from|to)\s+(\S+)", rest.split("=")[0]):
                self.labels.add(label)

    # ---- settings ------------------------------------------------------------------------
    def watch(self, pin):
        self.watched.add(pin)

    def drive(self, pin):
        self.watch(pin)
        self.driven.setdefault(pin, f"x_{pin[0].lower()}{pin[1]}")
        return self.driven[pin]

    def anchor(self, text):
        a = Anchor(text, self.clock)
        if a.label:
            self.labels.add(a.label)
        return a

    def set_pullup(self, value):
        for name in value.split():
            self.events.append((Anchor("0", self.clock), self.drive(split_pin(name)), 5.0))

    def set_drive(self, value):
        pin, _, level = value.partition("=")
        level = level.strip()
        volts = float(level[:-1]) if level.upper().endswith("V") else 5.0 * int(level)
        self.events.append((Anchor("0", self.clock), self.drive(split_pin(pin.strip())), volts))

    def set_level(self, value):
        m = re.match(r"(\S+)\s*=\s*([01])\s+at\s+(.+)$", value)
        if not m:
            raise LineError("level needs 'PIN = 0|1 at LABEL [+ TIME]'")
        self.events.append((self.anchor(m.group(3)), self.drive(split_pin(m.group(1))), 5.0 * int(m.group(2))))

    def set_pulse(self, value):
        m = re.match(r"(\S+)\s*=\s*([01])\s+at\s+(.+?)\s+width\s+(\S+)$", value)
        if not m:
            raise LineError("pulse needs 'PIN = 0|1 at LABEL [+ TIME] width TIME'")
        module, level, start = self.drive(split_pin(m.group(1))), int(m.group(2)), self.anchor(m.group(3))
        self.events.append((Anchor("0", self.clock), module, 5.0 * (1 - level)))
        self.events.append((start, module, 5.0 * level))
        self.events.append((Shifted(start, self.clock.cycles(m.group(4))), module, 5.0 * (1 - level)))

    def set_square(self, value):
        m = re.match(r"(\S+)\s+(\S+)\s+from\s+(.+?)(?:\s+count\s+(\d+))?$", value)
        if not m:
            raise LineError("square needs 'PIN FREQUENCY from LABEL [+ TIME] [count N]'")
        module, period, start = self.drive(split_pin(m.group(1))), self.clock.hertz_cycles(m.group(2)), self.anchor(m.group(3))
        self.events.append((Anchor("0", self.clock), module, 0.0))
        for k in range(2 * int(m.group(4) or 1000)):
            self.events.append((Shifted(start, k * period / 2), module, 5.0 * (1 - k % 2)))

    def set_serial(self, value):
        m = re.match(r"(\S+)\s+(\d+)\s+(?:(even|odd)\s+)?from\s+(.+?)\s*=\s*(\".*)$", value)
        if not m:
            raise LineError('serial needs \'PIN BAUD [even|odd] from LABEL [+ TIME] = "text"\'')
        data, _ = parse_text(m.group(5))
        module, start = self.drive(split_pin(m.group(1))), self.anchor(m.group(4))
        bit = self.clock.mhz * 1e6 / 4 / int(m.group(2))
        self.events.append((Anchor("0", self.clock), module, 5.0))
        for at, level in models.serial_stimulus(data, bit, 0, m.group(3)):
            self.events.append((Shifted(start, at), module, 5.0 * level))

    def set_key(self, value):
        m = re.match(r"(\S+)\s+(\S+)(?:\s+from\s+(.+?))?(?:\s+until\s+(.+))?$", value)
        if not m:
            raise LineError("key needs 'PIN PIN [from LABEL [+ TIME]] [until LABEL [+ TIME]]'")
        a, b = split_pin(m.group(1)), split_pin(m.group(2))
        self.watch(a)
        self.watch(b)
        name = f"k_{a[0].lower()}{a[1]}{b[0].lower()}{b[1]}"
        self.switches = getattr(self, "switches", []) + [(name, a, b)]
        self.events.append((self.anchor(m.group(3) or "0"), name, True))
        if m.group(4):
            self.events.append((self.anchor(m.group(4)), name, False))

    def set_lcd(self, value):
        m = re.match(r"(\d)x(\d+)\s+(.*)$", value)
        if not m:
            raise LineError("lcd needs 'LINESxCOLUMNS E=PIN RS=PIN D=PIN,PIN,... [RW=PIN]'")
        self.lcd = models.Lcd(int(m.group(1)), int(m.group(2)), self.clock.us(1))
        for item in m.group(3).split():
            key, _, pins = item.partition("=")
            self.lcd_pins[key.upper()] = [split_pin(p) for p in pins.split(",")]
        serial = {"E", "CLK", "DAT"} <= set(self.lcd_pins)
        if not serial and (not {"E", "RS", "D"} <= set(self.lcd_pins) or len(self.lcd_pins["D"]) not in (4, 8)):
            raise LineError("lcd needs E, RS and four or eight D pins, or E, CLK and DAT")
        self.lcd_shift = 0
        for pins in self.lcd_pins.values():
            for p in pins:
                self.watch(p)

    def set_i2c(self, value):
        m = re.match(r"mem\s+(\S+)\s*=\s*(.*)$", value)
        if m and self.i2c:
            start = int(m.group(1), 0)
            for k, b in enumerate(parse_bytes(m.group(2))):
                self.i2c.mem[(start + k) & 0xFF] = b
            return
        m = re.match(r"SDA=(\S+)\s+SCL=(\S+)(?:\s+address\s+(\S+))?$", value, re.IGNORECASE)
        if not m:
            raise LineError("i2c needs 'SDA=PIN SCL=PIN [address A0]' (then 'i2c mem ADDR = bytes')")
        self.i2c = models.I2cEeprom(parse_bytes(m.group(3) or "A0")[0], self.clock.us(1))
        self.i2c_pins = (split_pin(m.group(1)), split_pin(m.group(2)))
        for p in self.i2c_pins:
            self.events.append((Anchor("0", self.clock), self.drive(p), 5.0))

    def set_ps2(self, value):
        m = re.match(r"CLK=(\S+)\s+DATA=(\S+)(?:\s+send\s+(.+))?$", value, re.IGNORECASE)
        if not m:
            raise LineError("ps2 needs 'CLK=PIN DATA=PIN [send BYTES]'")
        self.ps2 = models.Ps2Host(parse_bytes(m.group(3) or ""))
        self.ps2_pins = (split_pin(m.group(1)), split_pin(m.group(2)))
        for p in self.ps2_pins:
            self.events.append((Anchor("0", self.clock), self.drive(p), 5.0))

    def set_sample(self, value):
        m = re.match(r"(\S+)\s+every\s+(\S+)$", value)
        if not m:
            raise LineError("sample needs 'PIN every TIME'")
        self.watch(split_pin(m.group(1)))
        self.sample_every = max(1, round(self.clock.cycles(m.group(2))))

    # ---- the run --------------------------------------------------------------------------
    def execute(self, processor, hex_path, work, stop_label, limit, power_on=()):
        s = Session(processor, hex_path, work)
        try:
            if power_on:
                s.cmd(*power_on)
            self.drive_loop(s, hex_path, stop_label, limit)
        finally:
            s.close()

    def setup(self, s, hex_path, stop_label):
        cmds = ["module library libgpsim_modules"]
        for (port, bit), name in self.driven.items():
            node = f"n_{name}"
            cmds += [f"module load pullup {name}", f"{name}.resistance = {PULL_OHMS}", f"{name}.voltage = 5",
                     f"node {node}", f"attach {node} {PORT_NAMES[port]}{bit} {name}.pin"]
        # a pin sits on one node: the switches of a matrix share the node of their row or column
        switch_nodes = {}
        for name, a, b in getattr(self, "switches", []):
            cmds += [f"module load switch {name}", f"{name}.state = false"]
            for pin, side in ((a, "A"), (b, "B")):
                node = self.driven.get(pin)
                node = f"n_{node}" if node else f"n_sw_{pin[0].lower()}{pin[1]}"
                if pin not in self.driven and pin not in switch_nodes:
                    switch_nodes[pin] = node
                    cmds += [f"node {node}", f"attach {node} {PORT_NAMES[pin[0]]}{pin[1]}"]
                cmds += [f"attach {node} {name}.{side}"]
        s.cmd(*cmds)
        self.exec_breaks = {}
        for label in self.labels | {stop_label}:
            address = self.address_of(self.symbols, label)
            self.exec_breaks.setdefault(address, []).append(label.upper())
        ports = sorted({p for p, _ in self.watched})
        cmds = []
        for port in ports:
            base = PORT_ADDRESS[port]
            if base >= 0xF80:
                # 18-series: the port, its latch (LATx = PORTx + 9) and direction (PORTx + 12h)
                cmds += [f"break w {base + offset}" for offset in (0, 9, 0x12)]
                continue
            cmds.append(f"break w {base}")
            if not self.twelve:
                cmds.append(f"break w {base + 0x80}")
        self.tris = set(tris_addresses(hex_path)) if self.twelve else set()
        for address in sorted(set(self.exec_breaks) | self.tris):
            cmds.append(f"break e {address}")
        s.cmd(*cmds)
        self.ports = ports
        listing = s.cmd("break")
        self.break_numbers = {int(a, 16): int(n) for n, a in
                              re.findall(r"^(?:\*\*gpsim> )?(\d+): \S+ Execution at \S+\(0x([0-9a-fA-F]+)\)", listing, re.M)}

    def port_symbols(self):
        """Pin levels: the port symbol prints what gpsim's pins carry, outside drivers included."""
        return [PORT_NAMES[p] for p in self.ports]

    def parse_ports(self, out):
        levels = {}
        for port in self.ports:
            m = re.search(rf"(?:^|> ){PORT_NAMES[port]} = 0x([0-9a-fA-F]+)\s*$", out, re.M)
            if not m:
                raise RuntimeError(f"gpsim did not print {PORT_NAMES[port]}")
            levels[port] = int(m.group(1), 16)
        return levels

    def read_ports(self, s):
        return self.parse_ports(s.cmd(*self.port_symbols()))

    def record(self, cycle, ports):
        changed = False
        for port, bit in self.watched:
            level = (ports.get(port, 0) >> bit) & 1
            line = self.timelines.setdefault((port, bit), [(0, level)])
            if line[-1][1] != level:
                line.append((cycle, level))
                changed = True
        return changed

    def next_event(self):
        times = [e[0].cycle(self.seen) for e in self.events if e not in self.applied]
        times = [t for t in times if t is not None]
        return min(times) if times else None

    def drive_loop(self, s, hex_path, stop_label, limit):
        self.setup(s, hex_path, stop_label)
        self.applied = set()
        cycle, stop_address = 0, self.address_of(self.symbols, stop_label)
        self.apply(s, 0)
        self.react(s, 0)
        next_sample = self.sample_every
        # A stop at another breakpoint leaves the cycle break set; gpsim keeps it, so a new one is
        # set only when it comes sooner, and the table of breakpoints stays small.
        pending = set()
        for _ in range(MAX_STOPS):
            target = self.next_event()
            target = limit if target is None else min(limit, round(target))
            if next_sample is not None:
                target = min(target, next_sample)
            # gpsim ignores a cycle break at or before the current cycle
            target = max(target, cycle + 1)
            pending = {t for t in pending if t > cycle}
            cmds = [] if any(t <= target for t in pending) else [f"break c {target}"]
            pending |= {target} if cmds else set()
            out = s.cmd(*cmds, "run", "cycles", "pc", *self.port_symbols())
            cycle = int(re.findall(r"(?:^|> )(\d+) = 0x[0-9A-Fa-f]+\s*$", out, re.M)[-1])
            # the pc, not the breakpoint message: a cycle break can stop the run where a label
            # break would have, and then gpsim reports only the cycle break
            address = int(re.findall(r"(?:^|> )pc = 0x([0-9a-fA-F]+)", out, re.M)[-1], 16)
            levels = self.parse_ports(out)
            stood_at = [address]
            if address in self.tris:
                # past the tris; a label right behind it is where the run now stands, and gpsim
                # would not stop there when the run resumes
                out = s.cmd("step", "cycles", "pc", *self.port_symbols())
                cycle = int(re.findall(r"(?:^|> )(\d+) = 0x[0-9A-Fa-f]+\s*$", out, re.M)[-1])
                address = int(re.findall(r"(?:^|> )pc = 0x([0-9a-fA-F]+)", out, re.M)[-1], 16)
                levels = self.parse_ports(out)
                stood_at.append(address)
            for label in (l for a in stood_at for l in self.exec_breaks.get(a, [])):
                self.seen.setdefault(label, cycle)
            if next_sample is not None and cycle >= next_sample:
                next_sample = cycle + self.sample_every
            self.forget_labels(s, stop_address)
            self.react(s, cycle, levels)
            if self.apply(s, cycle):
                self.react(s, cycle)
            if address == stop_address and stop_label.upper() in self.seen:
                self.end_cycle = cycle
                self.final_values = [value_printed(s.cmd(c)) for c in self.final_reads]
                return
            if cycle >= limit:
                raise RuntimeError(f"program did not reach {stop_label} within {limit} cycles")
        raise RuntimeError(f"more than {MAX_STOPS} stops before {stop_label}")

    def forget_labels(self, s, stop_address):
        """Clears the breakpoint of a label once seen: a label inside a loop would stop every pass."""
        done = [a for a, labels in self.exec_breaks.items()
                if a != stop_address and a not in self.tris and all(l in self.seen for l in labels)]
        for address in done:
            s.cmd(f"clear {self.break_numbers[address]}")
            del self.exec_breaks[address]

    def apply(self, s, cycle):
        cmds = []
        for event in self.events:
            if event in self.applied:
                continue
            at = event[0].cycle(self.seen)
            if at is not None and at <= cycle:
                self.applied.add(event)
                _, name, value = event
                cmds.append(f"{name}.state = {'true' if value else 'false'}" if value is True or value is False
                            else f"{name}.voltage = {value}")
        if cmds:
            s.cmd(*cmds)
        return bool(cmds)

    def react(self, s, cycle, levels=None):
        """Record the pins (as read now, or as given); let the LCD and the I2C slave see the
        change; repeat while the slave changes what it drives."""
        for _ in range(4):
            before = {k: v[-1][1] for k, v in self.timelines.items()}
            if not self.record(cycle, levels or self.read_ports(s)):
                return
            levels = None
            if self.lcd:
                self.feed_lcd(cycle, before)
            if self.ps2:
                self.feed_ps2(s)
            if not self.i2c:
                continue
            sda, scl = (self.timelines[p][-1][1] for p in self.i2c_pins)
            drive = self.i2c.change(cycle, scl, sda)
            name = self.driven[self.i2c_pins[0]]
            want = 0.0 if drive == 0 else 5.0
            if getattr(self, "sda_volts", 5.0) != want:
                self.sda_volts = want
                s.cmd(f"{name}.voltage = {want}")
            else:
                return

    def feed_ps2(self, s):
        """The host answers on the data line; the test's stimuli make its request."""
        clk, data = (self.timelines[p][-1][1] for p in self.ps2_pins)
        want = 0.0 if self.ps2.change(clk, data) == 0 else 5.0
        if getattr(self, "ps2_volts", 5.0) != want:
            self.ps2_volts = want
            s.cmd(f"{self.driven[self.ps2_pins[1]]}.voltage = {want}")

    def feed_lcd(self, cycle, before):
        e = self.lcd_pins["E"][0]
        if "CLK" in self.lcd_pins:
            return self.feed_serial_lcd(cycle, before, e)
        if before.get(e) == 1 and self.timelines[e][-1][1] == 0:
            level = lambda p: self.timelines[p][-1][1]
            data = 0
            pins = self.lcd_pins["D"]
            shift = 4 if len(pins) == 4 else 0
            for k, p in enumerate(pins):
                data |= level(p) << (k + shift)
            rw = level(self.lcd_pins["RW"][0]) if "RW" in self.lcd_pins else 0
            self.lcd.strobe(cycle, level(self.lcd_pins["RS"][0]), data, rw, len(pins) == 4)


    def feed_serial_lcd(self, cycle, before, e):
        """A shift register before the module's 8-bit bus: DAT shifted in at each rising CLK, its
        outputs Q7 on RS and Q6-Q0 on D6-D0 (D7 low); E goes straight to the module."""
        clk, dat = self.lcd_pins["CLK"][0], self.lcd_pins["DAT"][0]
        level = lambda p: self.timelines[p][-1][1]
        if before.get(clk) == 0 and level(clk) == 1:
            self.lcd_shift = ((self.lcd_shift << 1) | level(dat)) & 0xFF
        if before.get(e) == 1 and level(e) == 0:
            self.lcd.strobe(cycle, self.lcd_shift >> 7, self.lcd_shift & 0x7F, 0, False)


def value_printed(text):
    """The value of a register ("reg(12)": "REG00C[...] = $2a = 0b...") or of a port symbol
    ("portb = 0x21") as gpsim prints it; None when the answer holds neither."""
    register = re.search(r"= \$([0-9a-fA-F]+)", text)
    symbol = re.search(r"^\s*[A-Za-z]\w* = 0x([0-9a-fA-F]+)\s*$", text, re.M)
    found = register or symbol
    return int(found.group(1), 16) if found else None


class Shifted:
    """An anchor moved by a number of cycles (the edges of a pulse, a wave or a frame)."""

    def __init__(self, anchor, cycles):
        self.base, self.delta = anchor, cycles

    def cycle(self, seen):
        at = self.base.cycle(seen)
        return None if at is None else at + self.delta


# ---- checks ----------------------------------------------------------------------------------

def window(run, rest):
    """The cycles [from, to) a line names: 'from LABEL', 'to LABEL', else the whole run."""
    m_from = re.search(r"\bfrom\s+(\S+)", rest)
    m_to = re.search(r"\bto\s+(\S+)", rest)
    start = run.seen.get(m_from.group(1).upper(), None) if m_from else 0
    end = run.seen.get(m_to.group(1).upper(), None) if m_to else run.end_cycle
    if start is None or end is None:
        raise LineError("the run did not pass the window's label")
    return start, end


def check(run, failures):
    for number, what, rest in run.world.expectations:
        try:
            message = globals()["check_" + what](run, rest)
        except (LineError, ValueError, IndexError, KeyError) as e:
            message = f"cannot check: {e}"
        if message:
            failures.append(f"line {number}: {message}")
    for problem in (run.lcd.problems if run.lcd else []):
        failures.append(f"lcd: {problem}")


def timeline_of(run, pin_text):
    pin = split_pin(pin_text)
    return run.timelines.get(pin, [(0, 0)])


def check_serial(run, rest):
    left, _, right = rest.partition("=")
    m = re.match(r"(\S+)\s+(\d+)(?:\s+(even|odd))?", left.strip())
    want, tail = parse_text(right)
    tol = float(tail.lstrip("~").rstrip("%")) if tail.startswith("~") else 3.0
    start, end = window(run, left)
    bit = run.clock.mhz * 1e6 / 4 / int(m.group(2))
    got, worst, problems = models.decode_serial(timeline_of(run, m.group(1)), bit, start, end, m.group(3))
    if got != want:
        return f"serial {m.group(1)} sent {got!r}, expected {want!r}" + (f" ({problems[0]})" if problems else "")
    if problems:
        return problems[0]
    if worst > tol:
        return f"serial {m.group(1)}: bit time off by {worst:.1f} %, more than {tol} %"
    return None


def check_lcd(run, rest):
    c = re.match(r"cgram\s+(\d)\s*=(.*)$", rest.strip())
    if c and run.lcd:
        first = int(c.group(1)) * 8
        want = parse_bytes(c.group(2))
        got = run.lcd.cgram[first:first + len(want)]
        return None if got == want else f"lcd cgram {c.group(1)} holds {fmt(got)}, expected {fmt(want)}"
    m = re.match(r"line\s+(\d)\s*=\s*(\".*)$", rest.strip())
    if not m or not run.lcd:
        raise LineError("needs 'lcd line N = \"text\"' or 'lcd cgram N = BYTES' and a 'sim lcd' line")
    want, _ = parse_text(m.group(2))
    got = run.lcd.line_text(int(m.group(1)))
    want = want.decode("latin-1").ljust(run.lcd.columns)
    if got != want:
        return f"lcd line {m.group(1)} shows {got!r}, expected {want!r}"
    return None


def check_ps2(run, rest):
    """'ps2 out = 1C 32': the bytes the device sent; 'ps2 acks = N': bytes it took and acknowledged."""
    if not run.ps2:
        raise LineError("needs a 'sim ps2' line")
    left, _, right = rest.partition("=")
    if left.strip() == "acks":
        if run.ps2.acks != int(right):
            return f"the device acknowledged {run.ps2.acks} bytes, expected {int(right)}"
    elif left.strip() == "out":
        want = parse_bytes(right)
        if run.ps2.received != want:
            return f"ps2 device sent {fmt(run.ps2.received)}, expected {fmt(want)}"
    else:
        raise LineError("needs 'ps2 out = BYTES' or 'ps2 acks = N'")
    return run.ps2.problems[0] if run.ps2.problems else None


def check_i2c(run, rest):
    if not run.i2c:
        raise LineError("needs a 'sim i2c' line")
    left, _, right = rest.partition("=")
    words = left.split()
    if words[0] == "conditions":
        want = right.strip().strip('"')
        got = run.i2c.conditions
        return None if got == want else f"the bus showed the conditions {got}, expected {want}"
    if words[0] == "scl":
        return check_scl_phases(run, left, right)
    want = parse_bytes(right)
    if words[0] == "mem":
        start = int(words[1], 0)
        got = [run.i2c.mem[(start + k) & 0xFF] for k in range(len(want))]
        return None if got == want else f"eeprom from {start} holds {fmt(got)}, expected {fmt(want)}"
    kind = {"write": "W", "read": "R"}[words[0]]
    device = parse_bytes(words[1])[0] & 0xFE
    index = sum(1 for n, w, r in run.world.expectations if w == "i2c" and r.split()[:2] == rest.split()[:2]
                and n < current_line(run, rest))
    transfers = [t for t in run.i2c.transfers if t[0] == kind and (t[1] & 0xFE) == device]
    if index >= len(transfers):
        others = " ".join(f"{t[0]}{t[1]:02X}{'' if t[3] else ' (not acknowledged)'}" for t in run.i2c.transfers)
        return f"no {words[0]} transfer {index + 1} to {device:02X}h; the bus saw: {others or 'nothing'}"
    t = transfers[index]
    if not t[3]:
        return f"address byte {t[1]:02X}h was not acknowledged"
    if t[2] != want:
        return f"i2c {words[0]} {device:02X}h carried {fmt(t[2])}, expected {fmt(want)}"
    return None


def check_scl_phases(run, left, right):
    """'scl low >= 4.7us': every complete SCL phase at that level in the window lasts so long."""
    m = re.match(r"scl\s+(low|high)\b(.*)>\s*$", left.strip())
    if not m:
        raise LineError("needs 'i2c scl low|high [from L] [to L] >= TIME'")
    level = 1 if m.group(1) == "high" else 0
    start, end = window(run, m.group(2))
    want = run.clock.cycles(right.strip())
    phases = [p for p in run.i2c.scl_phases if p[0] == level and p[1] >= start and p[1] + p[2] <= end]
    if not phases:
        return f"no complete SCL {m.group(1)} phase in the window"
    _, at, got = min(phases, key=lambda p: p[2])
    if got < want:
        return (f"SCL {m.group(1)} for {run.clock.us(got):.1f} us ({got} cycles) from cycle {at}, "
                f"shorter than {right.strip()}")
    return None


def current_line(run, rest):
    return next(n for n, w, r in run.world.expectations if r is rest)


def fmt(values):
    return " ".join(f"{v:02X}" for v in values) or "nothing"


def measured(run, rest, kind):
    left, _, right = rest.partition("=")
    value, tol = split_tolerance(right)
    words = left.split()
    start, end = window(run, left)
    return words, value, tol, timeline_of(run, words[0]), start, end


def check_pulse(run, rest):
    words, value, tol, line, start, end = measured(run, rest, "pulse")
    level = int(words[1])
    found = models.pulses(line, level, start, end)
    if not found:
        return f"no complete pulse at {level} on {words[0]}"
    want, got = run.clock.cycles(value), found[0][1]
    if not within(got, want, tol, run.clock):
        return f"pulse on {words[0]} lasted {run.clock.us(got):.1f} us ({got} cycles), expected {value}"
    return None


def mean_period(run, rest):
    words, value, tol, line, start, end = measured(run, rest, "period")
    found = models.periods(line, start, end)
    if not found:
        raise LineError(f"no complete period on {words[0]}")
    return words, value, tol, sum(found) / len(found), line, start, end


def check_period(run, rest):
    words, value, tol, got, *_ = mean_period(run, rest)
    want = run.clock.cycles(value)
    if not within(got, want, tol, run.clock):
        return f"period on {words[0]} is {run.clock.us(got):.1f} us, expected {value}"
    return None


def check_frequency(run, rest):
    words, value, tol, got, *_ = mean_period(run, rest)
    want = run.clock.hertz_cycles(value)
    if not within(got, want, tol if tol and tol.endswith("%") else tol and None, run.clock):
        hz = run.clock.mhz * 1e6 / 4 / got
        return f"frequency on {words[0]} is {hz:.1f} Hz, expected {value}"
    return None


def check_duty(run, rest):
    words, value, tol, period, line, start, end = mean_period(run, rest)
    highs = models.pulses(line, 1, start, end)
    if not highs:
        return f"no complete high pulse on {words[0]}"
    got = sum(w for _, w in highs) / len(highs) / period * 100
    want = float(value.rstrip("%"))
    limit = float(tol.rstrip("%")) if tol else 0.0
    if abs(got - want) > limit:
        return f"duty cycle on {words[0]} is {got:.1f} %, expected {value}"
    return None


def check_edges(run, rest):
    left, _, right = rest.partition("=")
    words = left.split()
    start, end = window(run, left)
    got = len(models.edges(timeline_of(run, words[0]), start, end))
    low, _, high = right.strip().partition("..")
    if not int(low) <= got <= int(high or low):
        return f"{words[0]} changed {got} times, expected {right.strip()}"
    return None
