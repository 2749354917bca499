#!/usr/bin/env python3
"""Programs of tests/sim run through the simulation engine (libgpsim in-process) instead of gpsim
as a process: their `expect ram`, `expect ram16`, `expect pin` and `expect cycles` lines, read
and built by the harness's own code, must hold here too. `sim drive` lines (levels and A/D
voltages) are driven through the engine's pins. Exit status 77 (skipped) when the chain is not
built."""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SIM = os.path.join(os.path.dirname(HERE), "sim")
sys.path.insert(0, SIM)
import run_sim  # noqa: E402

# Memory, banks and pages on the three cores, EEPROM, cycle counts, and A/D voltages.
PROGRAMS = [
    "bits_shift_16f84.bas",
    "bits_banked_16f877a.bas",
    "gosub_far_pages_16f877a.bas",
    "array_auto_12f509.bas",
    "define_cross_18f452.bas",
    "eeprom_16f877a.bas",
    "clock_period.bas",
    "adinp_paged_16f877a.bas",
    "adinp_18f452.bas",
]


def drives(expected):
    """`sim drive RA0 = 2.0V` lines as PIN=VALUE."""
    out = []
    for _, key, value in expected["world"].settings:
        if key != "drive":
            raise run_sim.Failure(f"'sim {key}' is not driven through the engine here")
        pin, _, level = value.partition("=")
        out.append(f"{pin.strip().upper()}={level.strip()}")
    return out


def run_one(bin_dir, runner, test):
    expected, is_basic = run_sim.parse_expectations(test)
    base = os.path.splitext(os.path.basename(test))[0].upper()
    work = tempfile.mkdtemp(prefix="ky_engine_")
    try:
        run_sim.write_program(test, expected, os.path.join(work, base + (".BAS" if is_basic else ".SRC")))
        run_sim.run_chain(bin_dir, work, base, is_basic)
        symbols, device = run_sim.read_listing(os.path.join(work, base + ".LST"))
        if device.startswith("18"):
            run_sim.BANK_SIZE[0] = 256
        run_sim.read_tds(run_sim.find_case_insensitive(work, base + ".tds"), symbols, run_sim.is_twelve_bit(device))
        stop = expected["stop"] or "$\xb0END_X"
        reads = []
        for _, name, _, width in expected["ram"]:
            reads += [f"ram:{run_sim.address_of(symbols, name) + k}" for k in range(width)]
        reads += [f"pin:{pin}" for _, pin, _ in expected["pins"]]
        reads += [f"cycles:{run_sim.address_of(symbols, a)}:{run_sim.address_of(symbols, b)}"
                  for _, a, b, _, _ in expected["cycles"]]
        device_name = (expected["processor"] or "p" + device.lower())[1:]
        args = [runner, "--device", device_name, "--hex", run_sim.find_case_insensitive(work, base + ".HEX"),
                "--xtal", str(expected["world"].clock.mhz), "--stop", str(run_sim.address_of(symbols, stop)),
                "--limit", str(expected["limit"])]
        for d in drives(expected):
            args += ["--drive", d]
        out = subprocess.run(args + reads, capture_output=True, text=True, timeout=300)
        lines = out.stdout.split("\n")
        if out.returncode != 0 or not lines[0].startswith("stop"):
            return [f"did not reach {stop}: {out.stdout}{out.stderr}"]
        values = iter(int(v) if re.fullmatch(r"-?\d+", v) else None for v in lines[1:])
        failures = []
        for number, name, (low, high), width in expected["ram"]:
            part = [next(values) for _ in range(width)]
            actual = sum(v << (8 * i) for i, v in enumerate(part)) if None not in part else None
            if actual is None or not low <= actual <= high:
                failures.append(f"line {number}: ram {name} = {actual}, expected {low}..{high}")
        for number, pin, level in expected["pins"]:
            actual = next(values)
            if actual != level:
                failures.append(f"line {number}: pin {pin} = {actual}, expected {level}")
        for number, a, b, low, high in expected["cycles"]:
            actual = next(values)
            if actual is None or not low <= actual <= high:
                failures.append(f"line {number}: {actual} cycles from {a} to {b}, expected {low}..{high}")
        if not (expected["ram"] or expected["pins"] or expected["cycles"]):
            failures.append("nothing to compare")
        return failures
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--bin", required=True)
    p.add_argument("--runner", required=True)
    p.add_argument("programs", nargs="*")
    a = p.parse_args()
    bin_dir = os.path.abspath(a.bin)
    if not os.path.exists(os.path.join(bin_dir, "Ky_DOD16")) or not os.path.exists(a.runner):
        print("the chain or the runner is not built")
        return 77
    bad = 0
    for name in a.programs or PROGRAMS:
        try:
            failures = run_one(bin_dir, a.runner, os.path.join(SIM, name))
        except run_sim.Failure as f:
            failures = [str(f)]
        print(("FAIL " if failures else "ok   ") + name)
        for f in failures:
            print("     " + f)
        bad += bool(failures)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
