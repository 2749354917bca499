#!/usr/bin/env python3
"""Code-size and speed benchmark of the compiler's output on a 16F877A.

Each NAME.bas here goes through the chain (Ky_DOD16, Ve_DIVI0, Za_ZUZ16), its HEX file gives the
program words, and gpsim gives the cycles from the first execution of BSTART to the end of the
program. The program's `expect` comments (read as tests/sim reads them) are checked in the same
run, so a faster program that computes a wrong result is reported, not measured.
With --device PART the programs are built for that part instead (the comparison figures stay those
of the 16F877A); a part without RB0 toggles RC0 or RA0 instead.
Usage: run_bench.py [--bin build/bin] [--markdown] [--device PART] [NAME.bas ...]
"""
import argparse
import os
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "sim"))
import run_sim  # noqa: E402

# The C compiler's figures on the same work (SDCC 4.2, pic14 port, 16F877A in gpsim).
C_FIGURES = {
    "mult16": (480, 109497),
    "div16": (470, 21452),
    "array_sum": (313, 549),
    "toggle": (244, 2415),
    "add32": (358, 4499),
    "compare16": (335, 83043),
    "compare16_bank1": (335, 83043),
}
# The free JAL compiler (jalv2, default options) on the same work, and careful hand-written
# assembly with general routines (mult16 in its loop form), both measured as here.
JAL_FIGURES = {
    "mult16": (69, 31798),
    "div16": (76, 6905),
    "array_sum": (31, 209),
    "toggle": (18, 2316),
    "add32": (49, 1491),
    "compare16": (69, 50524),
    "compare16_bank1": (85, 63526),
}
HAND_FIGURES = {
    "mult16": (66, 29017),
    "div16": (60, 5696),
    "array_sum": (29, 133),
    "toggle": (16, 1215),
    "add32": (43, 1134),
    "compare16": (59, 31554),
    "compare16_bank1": (60, 31555),
}
ORDER = list(C_FIGURES)
COLUMNS = [("words", 8), ("cycles", 10), ("JAL words", 11), ("JAL cycles", 12), ("hand words", 12),
           ("hand cycles", 13), ("C words", 9), ("C cycles", 10)]


def program_words(hex_path):
    """Words of program memory in an Intel HEX file (configuration and ID words left out)."""
    addresses = set()
    with open(hex_path) as f:
        for line in f:
            line = line.strip()
            if not line.startswith(":") or int(line[7:9], 16) != 0:
                continue
            count, address = int(line[1:3], 16), int(line[3:7], 16)
            for k in range(0, count, 2):
                if (address + k) // 2 < 0x2000:
                    addresses.add((address + k) // 2)
    return len(addresses)


def digital_pins(device):
    """The pins of `device` by the compiler's device file: {"RA": "012345", ...}."""
    pins, inside = {}, False
    with open(os.path.join(HERE, "..", "..", "data", "Ky_DOD16.PIC"), encoding="cp1252") as f:
        for line in f:
            line = line.strip()
            if line.startswith(":"):
                if inside:
                    break
                inside = line[1:].upper() == device.upper()
            elif inside and line.startswith("DIGITAL "):
                pins[line[8:10]] = line[10:]
    return pins


def on_device(expected, source, device):
    """The program built for `device`: its DEVICE line changed, and RB0 moved to bit 0 of another
    port where the part has none."""
    if not device:
        return
    # the replacements apply to a program named as base: the file itself unless it is a variant
    expected["base"] = expected["base"] or os.path.basename(source)
    expected["replace"].append((0, "DEVICE = 16F877A", "DEVICE = " + device))
    pins = digital_pins(device)
    if "0" in pins.get("RB", ""):
        return
    port = next(p for p in ("RC", "RA") if "0" in pins.get(p, ""))
    with open(os.path.join(os.path.dirname(source), expected["base"]), encoding="cp1252") as f:
        text = f.read()
    for old in ("LOW RB,0", "TOGGLE RB,0"):
        if old in text:
            expected["replace"].append((0, old, old.replace("RB", port)))
    expected["pins"] = [(n, pin.replace("RB", port), v) for n, pin, v in expected["pins"]]


def measure(bin_dir, source, device=None):
    expected, _ = run_sim.parse_expectations(source)
    on_device(expected, source, device)
    base = os.path.splitext(os.path.basename(source))[0].upper()
    work = tempfile.mkdtemp(prefix="ky_bench_")
    try:
        run_sim.write_program(source, expected, os.path.join(work, base + ".BAS"))
        run_sim.run_chain(bin_dir, work, base, True)
        symbols, device = run_sim.read_listing(os.path.join(work, base + ".LST"))
        if run_sim.is_enhanced(device):
            run_sim.peripherals.PORT_ADDRESS.update(run_sim.PORT_ADDRESS_ENHANCED)
        run_sim.read_tds(run_sim.find_case_insensitive(work, base + ".tds"), symbols)
        hex_path = run_sim.find_case_insensitive(work, base + ".HEX")
        sim = run_sim.Gpsim("p" + device.lower(), hex_path, work)
        sim.twelve_bit = False
        failures = []
        run_sim.check_final_state(sim, expected, symbols, failures)
        start = run_sim.address_of(symbols, "BSTART")
        end = run_sim.address_of(symbols, "$\xb0END_X")
        limit = expected["limit"]
        commands = run_sim.run_to(start, limit) + [f"break e {end}", "run", "echo @V", "cycles"]
        values = run_sim.Gpsim.marked_values(sim.run(commands))
        if len(values) < 2 or None in values:
            failures.append("did not pass BSTART and the end")
            cycles = None
        else:
            cycles = values[1] - values[0]
        return program_words(hex_path), cycles, failures
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--bin", default=os.path.join(HERE, "..", "..", "build", "bin"))
    p.add_argument("--markdown", action="store_true", help="print a Markdown table")
    p.add_argument("--device", help="build for this part instead of the 16F877A")
    p.add_argument("programs", nargs="*")
    a = p.parse_args()
    a.bin = os.path.abspath(a.bin)
    programs = [p if os.path.exists(p) else os.path.join(HERE, p if p.endswith(".bas") else p + ".bas")
                for p in a.programs] or [os.path.join(HERE, n + ".bas") for n in ORDER]
    if a.markdown:
        print("| benchmark | " + " | ".join(c for c, _ in COLUMNS) + " |\n" + "|---" * (len(COLUMNS) + 1) + "|")
    else:
        print(f"{'benchmark':18}" + "".join(f"{c:>{w}}" for c, w in COLUMNS))
    bad = 0
    for source in programs:
        name = os.path.splitext(os.path.basename(source))[0]
        try:
            words, cycles, failures = measure(a.bin, source, a.device)
        except run_sim.Failure as e:
            words, cycles, failures = None, None, [str(e)]
        cells = [words, cycles]
        for figures in (JAL_FIGURES, HAND_FIGURES, C_FIGURES):
            cells += list(figures.get(name, ("-", "-")))
        if a.markdown:
            print(f"| {name} | " + " | ".join(str(c) for c in cells) + " |")
        else:
            print(f"{name:18}" + "".join(f"{str(c):>{w}}" for c, (_, w) in zip(cells, COLUMNS)))
        for f in failures:
            print(f"  FAIL {name}: {f}")
        bad += bool(failures)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
