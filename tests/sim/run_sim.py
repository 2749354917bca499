#!/usr/bin/env python3
"""Builds one test program through the suite's chain and runs it in gpsim.

A BASIC file (.bas) goes through Ky_DOD16, Ve_DIVI0 and Za_ZUZ16; an assembler file (.src)
through Ve_DIVI0 and Za_ZUZ16. The expectations are written in the file's comments; see
README.md in this folder. Exit status: 0 pass, 1 fail, 77 skipped (a tool is missing).
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

import peripherals

SKIP = 77
DEFAULT_LIMIT = 2_000_000
# 18-series ports are PORTA..PORTE at F80h..F84h, and RAM banks are 256 bytes long.
PORT_ADDRESS_18 = {"RA": 0xF80, "RB": 0xF81, "RC": 0xF82, "RD": 0xF83, "RE": 0xF84}
# the enhanced 14-bit core (12F1xxx, 16F1xxx) has its ports at 0Ch
PORT_ADDRESS_ENHANCED = {"RA": 0x0C, "RB": 0x0D, "RC": 0x0E, "RD": 0x0F, "RE": 0x10}


class Failure(Exception):
    pass


def comment_text(line, is_basic):
    """The comment of a line, or None: ';' in assembler, "'" or REM in BASIC."""
    if is_basic:
        m = re.match(r"\s*(?:'|REM\b)(.*)", line, re.IGNORECASE)
        return m.group(1).strip() if m else None
    pos = line.find(";")
    return line[pos + 1:].strip() if pos >= 0 else None


def parse_number(text):
    text = text.strip()
    if text.lower().startswith("0x"):
        return int(text, 16)
    if text.lower().endswith("h"):
        return int(text[:-1], 16)
    return int(text)


def parse_expectations(path):
    is_basic = path.lower().endswith(".bas")
    expected = {"stop": None, "limit": DEFAULT_LIMIT, "ram": [], "pins": [], "cycles": [], "waves": [],
                "world": peripherals.World(), "must_fail": [],
                "base": None, "replace": [], "processor": None, "folder": os.path.dirname(os.path.abspath(path))}
    with open(path, encoding="cp1252") as f:
        for number, line in enumerate(f, 1):
            c = comment_text(line.rstrip("\r\n"), is_basic)
            if not c:
                continue
            words = c.split()
            if not words or words[0] not in ("expect", "sim"):
                continue
            body = c[len(words[0]):].strip()
            try:
                add_expectation(expected, words[0], body, number)
            except (ValueError, IndexError) as e:
                raise Failure(f"line {number}: cannot read '{c}': {e}")
    return expected, is_basic


def take_stimuli(expected, name):
    """'sim stimuli FILE': the outside world of FILE of the same folder (its pull-ups, levels,
    keys, buses ...), so that a variant need not copy them; its other lines are left out."""
    path = os.path.join(expected["folder"], name)
    with open(path, encoding="cp1252") as f:
        for number, line in enumerate(f, 1):
            words = (comment_text(line.rstrip("\r\n"), path.lower().endswith(".bas")) or "").split(None, 2)
            if len(words) >= 2 and words[0] == "sim":
                expected["world"].add_setting(words[1], words[2].strip() if len(words) > 2 else "", number)


def take_expectations(expected, value):
    """'sim expectations FILE [except NAME ...]': the expect, stop and limit lines of FILE of the
    same folder, less the RAM expectations of the names listed, so that a variant on another part
    need not copy them."""
    name, _, rest = value.partition(" except ")
    skipped = {n.upper() for n in rest.split()}
    path = os.path.join(expected["folder"], name.strip())
    with open(path, encoding="cp1252") as f:
        for number, line in enumerate(f, 1):
            c = comment_text(line.rstrip("\r\n"), path.lower().endswith(".bas")) or ""
            words = c.split()
            if len(words) < 2 or not (words[0] == "expect" or (words[0] == "sim" and words[1] in ("stop", "limit"))):
                continue
            if words[0] == "expect" and words[1] in ("ram", "ram16") and len(words) > 2 and words[2].upper() in skipped:
                continue
            add_expectation(expected, words[0], c[len(words[0]):].strip(), number)


def add_expectation(expected, kind, body, number):
    if kind == "sim":
        key, _, value = body.partition(" ")
        if expected["world"].add_setting(key, value.strip(), number):
            return
        if key == "fails":
            expected["must_fail"].append((number, value.strip().strip('"')))
        elif key == "stop":
            expected["stop"] = value.strip()
        elif key == "base":
            expected["base"] = value.strip()
        elif key == "stimuli":
            take_stimuli(expected, value.strip())
        elif key == "expectations":
            take_expectations(expected, value.strip())
        elif key == "replace":
            old, rest = peripherals.parse_text(value)
            if not rest.startswith("with"):
                raise ValueError('replace needs \'"old text" with "new text"\'')
            new, _ = peripherals.parse_text(rest[4:])
            expected["replace"].append((number, old.decode("cp1252"), new.decode("cp1252")))
        elif key == "limit":
            expected["limit"] = int(value)
        elif key == "processor":
            expected["processor"] = value.strip().lower()
        else:
            raise ValueError(f"unknown setting '{key}'")
        return
    what, _, rest = body.partition(" ")
    left, _, right = rest.partition("=")
    left, right = left.strip(), right.strip()
    if what in ("ram", "ram16"):
        low, _, high = right.partition("..")
        value = (parse_number(low), parse_number(high or low))
        expected["ram"].append((number, left, value, 2 if what == "ram16" else 1))
    elif what == "pin":
        expected["pins"].append((number, left.upper(), parse_number(right)))
    elif what == "cycles":
        start, end = left.split()
        low, _, high = right.partition("..")
        expected["cycles"].append((number, start, end, parse_number(low), parse_number(high or low)))
    elif what == "wave":
        m = re.match(r"(\w+)\s+from\s+(\S+)$", left)
        if not m:
            raise ValueError("wave needs 'PIN from LABEL'")
        changes, tolerance = [], 0
        for item in right.split():
            if item.startswith("~"):
                tolerance = int(item[1:])
                continue
            level, _, at = item.partition("@")
            changes.append((int(level), int(at)))
        expected["waves"].append((number, m.group(1).upper(), m.group(2), changes, tolerance))
    elif not expected["world"].add_expectation(what, rest, number):
        raise ValueError(f"unknown expectation '{what}'")


def write_program(test, expected, target):
    """The program of a test: the file itself, or for a variant ('sim base FILE') the named file
    of the same folder with the variant's replacements, each of which must match exactly once."""
    if not expected["base"]:
        shutil.copy(test, target)
        return
    with open(os.path.join(os.path.dirname(os.path.abspath(test)), expected["base"]), encoding="cp1252") as f:
        text = f.read()
    for number, old, new in expected["replace"]:
        if text.count(old) != 1:
            raise Failure(f"line {number}: '{old}' occurs {text.count(old)} times in {expected['base']}, not once")
        text = text.replace(old, new)
    with open(target, "w", encoding="cp1252") as f:
        f.write(text)


def last_error(path):
    if not os.path.exists(path):
        return None
    with open(path, encoding="cp1252", errors="replace") as f:
        errors = [l.strip() for l in f if "ERROR:" in l]
    return errors[-1] if errors else None


def find_case_insensitive(folder, name):
    for entry in os.listdir(folder):
        if entry.lower() == name.lower():
            return os.path.join(folder, entry)
    return None


def run_chain(bin_dir, work, base, is_basic):
    steps = (["Ky_DOD16"] if is_basic else []) + ["Ve_DIVI0", "Za_ZUZ16"]
    for tool in steps:
        exe = os.path.join(bin_dir, tool)
        if not os.path.exists(exe):
            raise SystemExit(SKIP) if tool == "Ky_DOD16" else Failure(f"{tool} is not built")
        err = os.path.join(work, base + ".ERR")
        if os.path.exists(err):
            os.remove(err)
        args = [exe, base] + (["/E"] if tool == "Ky_DOD16" else [])
        subprocess.run(args, cwd=work, timeout=120, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        found = find_case_insensitive(work, base + ".ERR")
        message = last_error(found) if found else None
        if message:
            raise Failure(f"{tool}: {message}")


def is_enhanced(device):
    """The enhanced 14-bit core: 12F1xxx and 16F1xxx."""
    return re.match(r"1[26]L?F1\d{3}$", device.upper()) is not None


def is_twelve_bit(device):
    """The 12-bit-core devices, named as the compiler's device classes name them."""
    d = device.upper()
    return (d.startswith(("12C5", "12E5", "12F5", "16F5", "16C50", "10F20"))
            or (d.startswith("16C5") and len(d) == 5))


def real_address(symbols_address, twelve_bit):
    """A RAM address as gpsim numbers it. Listing and symbol file give a banked name as
    bank * 128 + offset; on 12-bit cores an offset of 20h or more already holds the bank bits
    (bank 1 of a 12F509 is 30h-3Fh, so 1*128+32h is register 32h), while a lower one is the
    bank's own register 10h-1Fh (AUTO places bank 1's first byte at 1*128+10h, register 30h)."""
    if twelve_bit and symbols_address >= 128:
        offset = symbols_address & 0x7F
        return offset if offset >= 0x20 else (symbols_address >> 7) * 0x20 + offset
    return symbols_address


def read_listing(path):
    """Symbols (upper-case name -> value, bit) and the device of a Za_ZUZ16 listing."""
    symbols, device, in_symbols = {}, None, False
    with open(path, encoding="cp1252") as f:
        for line in f:
            line = line.rstrip("\r\n")
            m = re.match(r"Za_ZUZ16 listing of .*, device (\S+)", line)
            if m:
                device = m.group(1)
            if line == "SYMBOLS":
                in_symbols = True
                continue
            if in_symbols:
                m = re.match(r"(\S+)\s+([L=]) ([0-9A-F]{4})(?:,(\d))?$", line)
                if m:
                    value = int(m.group(3), 16)
                    if m.group(2) == "=":
                        value = real_address(value, is_twelve_bit(device or ""))
                    symbols[m.group(1).upper()] = value
    return symbols, device


BANK_SIZE = [128]


def read_tds(path, symbols, twelve_bit=False):
    """NAME~B0~32 lines of the compiler's symbol file add names the listing lacks."""
    if not path:
        return
    with open(path, encoding="cp1252") as f:
        for line in f:
            parts = line.strip().split("~")
            if len(parts) == 3 and parts[1] != "C":
                m = re.match(r"[BWDX](\d+)", parts[1])
                if m and parts[2].split(",")[0].isdigit():
                    address = int(m.group(1)) * BANK_SIZE[0] + int(parts[2].split(",")[0])
                    symbols.setdefault(parts[0].upper(), real_address(address, twelve_bit))


def address_of(symbols, text):
    m = re.match(r"([^+\s]+)\s*(?:\+\s*(\d+))?$", text)
    if not m:
        raise Failure(f"cannot read address '{text}'")
    name = m.group(1).upper()
    if name.isdigit() or name.lower().startswith("0x"):
        base = parse_number(name)
    elif name in symbols:
        base = symbols[name]
    else:
        raise Failure(f"unknown name '{m.group(1)}'")
    return base + int(m.group(2) or 0)


def pin_of(text):
    """The gpsim port symbol and bit of a pin. The symbol prints the levels the pins carry."""
    m = re.match(r"(R[A-E]|GP)([0-7])$", text)
    if not m:
        raise Failure(f"cannot read pin '{text}'")
    return peripherals.PORT_NAMES[m.group(1)], int(m.group(2))


# STATUS after a power-on on the 12- and 14-bit cores: TO and PD set, page and bank bits clear.
# gpsim's models of the newer 12-bit parts (12F508, 12F509, 12C508, 10F2xx ...) start with TO and
# PD clear, as after a wake-up from sleep, and the start-up code would take its wake-up path.
# An assignment to the symbol writes the whole byte; "reg(3) = ..." would keep TO and PD.
POWER_ON_STATUS = "status = 0x18"


def power_on_commands(processor):
    """Commands that give the processor a power-on state before its first instruction."""
    return [] if processor.startswith("p18") else [POWER_ON_STATUS]


class Gpsim:
    def __init__(self, processor, hex_path, work):
        self.processor, self.hex_path, self.work = processor, hex_path, work

    def run(self, commands):
        script = os.path.join(self.work, "run.stc")
        with open(script, "w") as f:
            f.write("\n".join(power_on_commands(self.processor) + commands + ["quit"]) + "\n")
        out = subprocess.run(["gpsim", "-i", "-S", "disable", "-p", self.processor, "-c", script, self.hex_path],
                             cwd=self.work, capture_output=True, text=True, timeout=300)
        return out.stdout

    @staticmethod
    def marked_values(output):
        """Values printed after each 'echo @V' marker, in order."""
        values = []
        lines = output.splitlines()
        for i, line in enumerate(lines):
            if line.endswith("@V") and i + 1 < len(lines):
                values.append(value_printed(lines[i + 1]))
        return values


def value_printed(text):
    """A value as gpsim prints it: "cycles" prints "6 = 0x00000006" (decimal first), registers
    and port symbols as peripherals.value_printed reads them."""
    number = re.match(r"\s*(\d+) = 0x", text)
    return int(number.group(1)) if number else peripherals.value_printed(text)


def run_to(label_address, limit):
    """Commands that stop at the first execution of an address, or at the cycle limit."""
    return [f"break c {limit}", f"break e {label_address}", "run", "clear 1", "echo @V", "cycles"]


def check_final_state(sim, expected, symbols, failures):
    stop = expected["stop"] or ("$\xb0END_X" if "$\xb0END_X" in symbols else None)
    if not stop:
        failures.append("no 'sim stop LABEL' and no end-of-program label")
        return
    if not (expected["ram"] or expected["pins"]):
        return
    reads = final_reads(expected, symbols)
    if expected["world"].active():
        # the final state belongs to the run with the outside world attached
        values = [0] + world_run(sim, expected, symbols, failures, [c for _, _, c in reads])
        if len(values) == 1:
            return
    else:
        values = read_final_state(sim, expected, symbols, stop, reads)
    if not values or values[0] is None or values[0] >= expected["limit"]:
        failures.append(f"program did not reach {stop} within {expected['limit']} cycles")
        return
    compare_final_state(expected, values[1:], failures)


def final_reads(expected, symbols):
    """(line, what, gpsim command) of every value the final state needs: RAM through reg(N),
    pins through the port symbol (the levels on the pins, outside drivers included)."""
    reads = []
    for number, name, value, width in expected["ram"]:
        for k in range(width):
            reads.append((number, f"ram {name}", f"reg({address_of(symbols, name) + k})"))
    for number, pin, level in expected["pins"]:
        port, _ = pin_of(pin)
        reads.append((number, f"pin {pin}", port))
    return reads


def read_final_state(sim, expected, symbols, stop, reads):
    commands = run_to(address_of(symbols, stop), expected["limit"])
    for _, _, command in reads:
        commands += ["echo @V", command]
    return Gpsim.marked_values(sim.run(commands))


def compare_final_state(expected, got, failures):
    got = list(got)
    k = 0
    for number, name, value, width in expected["ram"]:
        part = got[k:k + width]
        k += width
        if len(part) < width or None in part:
            failures.append(f"line {number}: gpsim gave no value for ram {name}")
            continue
        actual = sum(v << (8 * i) for i, v in enumerate(part))
        low, high = value
        if not low <= actual <= high:
            want = str(low) if low == high else f"{low}..{high}"
            failures.append(f"line {number}: ram {name} = {actual}, expected {want}")
    for number, pin, level in expected["pins"]:
        _, bit = pin_of(pin)
        port = got[k] if k < len(got) else None
        k += 1
        if port is None:
            failures.append(f"line {number}: gpsim gave no level for pin {pin}")
            continue
        actual = (port >> bit) & 1
        if actual != level:
            failures.append(f"line {number}: pin {pin} = {actual}, expected {level}")


def check_cycles(sim, expected, symbols, failures):
    for number, start, end, low, high in expected["cycles"]:
        commands = run_to(address_of(symbols, start), expected["limit"])
        commands += [f"break c {2 * expected['limit']}", f"break e {address_of(symbols, end)}", "run",
                     "echo @V", "cycles"]
        values = Gpsim.marked_values(sim.run(commands))
        if len(values) < 2 or None in values or values[1] >= expected["limit"]:
            failures.append(f"line {number}: did not pass {start} and then {end}")
            continue
        actual = values[1] - values[0]
        if not low <= actual <= high:
            want = str(low) if low == high else f"{low}..{high}"
            failures.append(f"line {number}: {actual} cycles from {start} to {end}, expected {want}")


def check_waves(sim, expected, symbols, failures):
    for number, pin, label, changes, tolerance in expected["waves"]:
        bit = pin_of(pin)[1]
        port = peripherals.PORT_ADDRESS[pin[:2]]
        log = os.path.join(sim.work, "wave.log")
        commands = run_to(address_of(symbols, label), expected["limit"])
        commands += [f"log on {log}", f"log w {port}", f"break c {2 * expected['limit']}", "run"]
        values = Gpsim.marked_values(sim.run(commands))
        if not values or values[0] is None or values[0] >= expected["limit"]:
            failures.append(f"line {number}: did not reach {label}")
            continue
        seen = pin_changes(log, port, bit, values[0])
        expected = [(lvl, at) for lvl, at in changes]
        if len(seen) < len(expected) or any(
                s[0] != e[0] or abs(s[1] - e[1]) > tolerance for s, e in zip(seen, expected)):
            shown = " ".join(f"{l}@{t}" for l, t in seen[:len(expected) + 2])
            failures.append(f"line {number}: {pin} changed {shown}, expected "
                            + " ".join(f"{l}@{t}" for l, t in expected))


def pin_changes(log, port, bit, start_cycle):
    """(level, cycles since start) of each change of one port bit, from a gpsim write log."""
    changes, cycle = [], None
    if not os.path.exists(log):
        return changes
    with open(log) as f:
        for line in f:
            m = re.match(r"0x([0-9A-Fa-f]+) ", line)
            if m:
                cycle = int(m.group(1), 16)
                continue
            m = re.search(r"Wrote: 0x([0-9A-Fa-f]+) to \S+\(0x([0-9A-Fa-f]+)\) was 0x([0-9A-Fa-f]+)", line)
            if m and int(m.group(2), 16) == port and cycle is not None:
                new, old = (int(m.group(1), 16) >> bit) & 1, (int(m.group(3), 16) >> bit) & 1
                if new != old:
                    changes.append((new, cycle - start_cycle))
    return changes


def world_run(sim, expected, symbols, failures, final_reads=()):
    """Runs the program once with the world attached; checks its lines; returns the final reads."""
    stop = expected["stop"] or "$\xb0END_X"
    try:
        run = peripherals.Run(expected["world"], symbols, address_of, sim.twelve_bit)
        run.final_reads = list(final_reads)
        run.execute(sim.processor, sim.hex_path, sim.work, stop, expected["limit"],
                    power_on_commands(sim.processor))
    except (peripherals.LineError, RuntimeError, Failure) as e:
        failures.append(str(e))
        return []
    peripherals.check(run, failures)
    return run.final_values


def check_world(sim, expected, symbols, failures):
    if expected["world"].active() and not (expected["ram"] or expected["pins"]):
        world_run(sim, expected, symbols, failures)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--bin", required=True, help="the program folder (build/bin)")
    p.add_argument("--keep", action="store_true", help="keep the work folder")
    p.add_argument("test")
    a = p.parse_args()
    a.bin = os.path.abspath(a.bin)
    if not shutil.which("gpsim"):
        print("gpsim is not installed")
        return SKIP
    try:
        expected, is_basic = parse_expectations(a.test)
        base = os.path.splitext(os.path.basename(a.test))[0].upper()
        work = tempfile.mkdtemp(prefix="ky_sim_")
        try:
            write_program(a.test, expected, os.path.join(work, base + (".BAS" if is_basic else ".SRC")))
            run_chain(a.bin, work, base, is_basic)
            symbols, device = read_listing(os.path.join(work, base + ".LST"))
            if device.startswith("18"):
                peripherals.PORT_ADDRESS.update(PORT_ADDRESS_18)
                BANK_SIZE[0] = 256
            elif is_enhanced(device):
                peripherals.PORT_ADDRESS.update(PORT_ADDRESS_ENHANCED)
            read_tds(find_case_insensitive(work, base + ".tds"), symbols, is_twelve_bit(device))

            hex_path = find_case_insensitive(work, base + ".HEX")
            sim = Gpsim(expected["processor"] or "p" + device.lower(), hex_path, work)
            sim.twelve_bit = is_twelve_bit(device)
            failures = []
            check_final_state(sim, expected, symbols, failures)
            check_cycles(sim, expected, symbols, failures)
            check_waves(sim, expected, symbols, failures)
            check_world(sim, expected, symbols, failures)
        finally:
            if a.keep:
                print("work folder:", work)
            else:
                shutil.rmtree(work, ignore_errors=True)
    except Failure as f:
        print("FAIL:", f)
        return 1
    for f in failures:
        print("expected failure:" if expected["must_fail"] else "FAIL:", f)
    checked = (len(expected["ram"]) + len(expected["pins"]) + len(expected["cycles"]) + len(expected["waves"])
               + len(expected["world"].expectations))
    if checked == 0:
        print("FAIL: the file expects nothing")
        return 1
    if expected["must_fail"]:
        return expected_failures(expected["must_fail"], failures)
    if not failures:
        print(f"ok: {checked} expectations")
    return 1 if failures else 0


def expected_failures(wanted, failures):
    """A deliberately wrong program passes only when each named failure was reported and every
    reported failure is one of those named (the rest of the file must still hold)."""
    missing = [(n, text) for n, text in wanted if not any(text in f for f in failures)]
    for n, text in missing:
        print(f"FAIL: line {n}: expected a failure containing '{text}'; got: {failures or 'no failure'}")
    others = [f for f in failures if not any(text in f for _, text in wanted)]
    for f in others:
        print(f"FAIL: not an expected failure: {f}")
    if not (missing or others):
        print(f"ok: the harness rejected the run as expected ({failures[0]})")
    return 1 if missing or others else 0


if __name__ == "__main__":
    sys.exit(main())
