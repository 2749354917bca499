#!/usr/bin/env python3
"""Code-size and speed benchmark of the compiler's output on a 16F877A.

Each NAME.bas here goes through the chain (Ky_DOD16, Ve_DIVI0, Za_ZUZ16), its HEX file gives the
program words, and gpsim gives the cycles from the first execution of BSTART to the end of the
program. The program's `expect` comments (read as tests/sim reads them) are checked in the same
run, so a faster program that computes a wrong result is reported, not measured.
Usage: run_bench.py [--bin build/bin] [--markdown] [NAME.bas ...]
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
ORDER = list(C_FIGURES)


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


def measure(bin_dir, source):
    expected, _ = run_sim.parse_expectations(source)
    base = os.path.splitext(os.path.basename(source))[0].upper()
    work = tempfile.mkdtemp(prefix="ky_bench_")
    try:
        run_sim.write_program(source, expected, os.path.join(work, base + ".BAS"))
        run_sim.run_chain(bin_dir, work, base, True)
        symbols, device = run_sim.read_listing(os.path.join(work, base + ".LST"))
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
    p.add_argument("programs", nargs="*")
    a = p.parse_args()
    a.bin = os.path.abspath(a.bin)
    programs = [p if os.path.exists(p) else os.path.join(HERE, p if p.endswith(".bas") else p + ".bas")
                for p in a.programs] or [os.path.join(HERE, n + ".bas") for n in ORDER]
    if a.markdown:
        print("| benchmark | words | cycles | C words | C cycles |\n|---|---|---|---|---|")
    else:
        print(f"{'benchmark':18}{'words':>8}{'cycles':>10}{'C words':>9}{'C cycles':>10}")
    bad = 0
    for source in programs:
        name = os.path.splitext(os.path.basename(source))[0]
        try:
            words, cycles, failures = measure(a.bin, source)
        except run_sim.Failure as e:
            words, cycles, failures = None, None, [str(e)]
        cw, cc = C_FIGURES.get(name, ("-", "-"))
        if a.markdown:
            print(f"| {name} | {words} | {cycles} | {cw} | {cc} |")
        else:
            print(f"{name:18}{str(words):>8}{str(cycles):>10}{cw:>9}{cc:>10}")
        for f in failures:
            print(f"  FAIL {name}: {f}")
        bad += bool(failures)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
