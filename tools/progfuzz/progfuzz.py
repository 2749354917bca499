#!/usr/bin/env python3
"""Random programs against a reference: each program is built through the suite's chain
(Ky_DOD16, Ve_DIVI0, Za_ZUZ16), run in gpsim to its end, and every variable is compared with the
reference model of reference.py. A mismatch is shrunk to a small program and kept as a simulated
test case. See README.md in this folder.

Exit status: 0 no mismatch, 1 a mismatch or a chain failure, 77 a tool is missing.
"""
import argparse
import os
import random
import re
import shutil
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "sim"))

import run_sim  # noqa: E402
from generator import PARTS, Generator, Program  # noqa: E402
from reference import State, Undecided, children  # noqa: E402

SKIP = 77
CYCLE_LIMIT = 3_000_000


class ChainError(Exception):
    pass


def expected_state(program, wrong_rule=None):
    """The reference's final memory of a program, or None when the model cannot decide it."""
    data, labels = program.data_positions()
    st = State(data, labels, wrong_rule)
    st.subs = program.subs
    st.twelve = PARTS[program.part]["twelve"]
    try:
        for s in program.main:
            s.run(st)
    except Undecided:
        return None
    return st


def auto_addresses(tds, device):
    """RAM addresses of the variables in the compiler's symbol file (NAME~B1~16 lines). Banks
    hold 256 bytes on the 18 series, 128 on the 14-bit core; the 12-bit core's as the harness
    reads them."""
    out = {}
    if not tds:
        return out
    with open(tds, encoding="cp1252") as f:
        for line in f:
            parts = line.strip().split("~")
            if len(parts) != 3 or not parts[1][:1] in "BWD" or not parts[1][1:].isdigit():
                continue
            bank, offset = int(parts[1][1:]), int(parts[2].split(",")[0])
            if run_sim.is_twelve_bit(device):
                out[parts[0].upper()] = run_sim.real_address(bank * 128 + offset, True)
            else:
                out[parts[0].upper()] = bank * (256 if device.startswith("18") else 128) + offset
    return out


def build_and_run(program, bin_dir, work):
    """Builds and runs one program; returns {variable name: [byte, ...]} as the chip left it."""
    base = "PF"
    with open(os.path.join(work, base + ".BAS"), "w", encoding="cp1252") as f:
        f.write(program.text())
    try:
        run_sim.run_chain(bin_dir, work, base, True)
    except run_sim.Failure as e:
        raise ChainError(str(e))
    symbols, device = run_sim.read_listing(os.path.join(work, base + ".LST"))
    autos = auto_addresses(run_sim.find_case_insensitive(work, base + ".tds"), device)
    places = {}
    for v in program.variables:
        address = v.address if v.address is not None else autos.get(v.name)
        if address is None:
            raise ChainError(f"{v.name} is missing from the symbol file")
        places[v.name] = [address + k for k in range(len(v.cells))]
    seen = {}
    for name, cells in places.items():
        for c in cells:
            if c in seen:
                raise ChainError(f"{name} and {seen[c]} share address {c:#x}")
            seen[c] = name
    end = symbols.get("$\xb0END_X")
    if end is None:
        raise ChainError("no end-of-program label in the listing")
    sim = run_sim.Gpsim(PARTS[program.part]["processor"], run_sim.find_case_insensitive(work, base + ".HEX"), work)
    commands = run_sim.run_to(end, CYCLE_LIMIT)
    order = [(name, k) for name, cells in places.items() for k in range(len(cells))]
    for name, k in order:
        commands += ["echo @V", f"reg({places[name][k]})"]
    values = run_sim.Gpsim.marked_values(sim.run(commands))
    if not values or values[0] is None or values[0] >= CYCLE_LIMIT:
        raise ChainError(f"the program did not reach its end within {CYCLE_LIMIT} cycles")
    got = {}
    for (name, k), value in zip(order, values[1:]):
        got.setdefault(name, []).append(value)
    return got


def compare(program, st, got):
    """(variable, byte, expected, got) of every byte that differs; unknown bytes are not compared."""
    out = []
    for v in program.variables:
        for k, cell in enumerate(v.cells):
            want = st.cells.get(cell)
            have = got.get(v.name, [None] * len(v.cells))[k]
            if want is not None and want != have:
                out.append((v.name, k, want, have))
    return out


class Runner:
    def __init__(self, bin_dir, keep=None, wrong_rule=None):
        self.bin_dir, self.keep, self.wrong_rule = bin_dir, keep, wrong_rule

    def check(self, program):
        """('ok' | 'undecided' | 'mismatch' | 'chain', details)."""
        st = expected_state(program, self.wrong_rule)
        if st is None:
            return "undecided", None
        work = tempfile.mkdtemp(prefix="ky_progfuzz_")
        try:
            got = build_and_run(program, self.bin_dir, work)
        except (ChainError, run_sim.Failure) as e:
            # the compiler's own refusal of a program too long for the part is its right answer
            if str(e).startswith("Ky_DOD16:") and "program memory full" in str(e):
                return "too_long", str(e)
            return "chain", str(e)
        finally:
            if self.keep:
                shutil.rmtree(self.keep, ignore_errors=True)
                shutil.copytree(work, self.keep)
            shutil.rmtree(work, ignore_errors=True)
        diff = compare(program, st, got)
        return ("mismatch", diff) if diff else ("ok", None)


# ---- shrinking -----------------------------------------------------------------------------------
def shrink(program, still_fails, budget=400):
    """Deletes statements and simplifies them while still_fails(program) holds."""
    tries = [0]

    def attempt(candidate):
        if tries[0] >= budget:
            return False
        tries[0] += 1
        return still_fails(candidate)

    def with_main(main):
        return Program(program.part, program.variables, main, program.subs, program.data, program.far,
                       program.arith32)

    def shrink_list(lst, rebuild):
        """Chunks of the list, then single statements, then each statement simplified."""
        changed = True
        while changed:
            changed = False
            chunk = max(1, len(lst) // 2)
            while chunk >= 1:
                k = 0
                while k < len(lst):
                    candidate = lst[:k] + lst[k + chunk:]
                    if attempt(rebuild(candidate)):
                        lst[:] = candidate
                        changed = True
                    else:
                        k += chunk
                chunk //= 2
            for k in range(len(lst)):
                for simpler in getattr(lst[k], "simpler", lambda: [])():
                    candidate = lst[:k] + [simpler] + lst[k + 1:]
                    if attempt(rebuild(candidate)):
                        lst[:] = candidate
                        changed = True
                        break
        for k, s in enumerate(lst):
            for inner in children(s):
                saved = list(inner)

                def rebuild_inner(new, inner=inner, saved=saved):
                    inner[:] = new
                    result = rebuild(lst)
                    return result

                shrink_list_inner(inner, rebuild_inner, saved)
        return lst

    def shrink_list_inner(inner, rebuild_inner, saved):
        k = 0
        while k < len(inner) and len(inner) > 1:
            candidate = inner[:k] + inner[k + 1:]
            backup = list(inner)
            if attempt(rebuild_inner(candidate)):
                continue
            inner[:] = backup
            k += 1

    main = list(program.main)
    shrink_list(main, with_main)
    program = with_main(main)
    # subroutines: their statements, one at a time
    for name in program.used_subs():
        body = program.subs[name]
        k = 0
        while k < len(body):
            candidate = body[:k] + body[k + 1:]
            backup = list(body)
            body[:] = candidate
            if not attempt(program):
                body[:] = backup
                k += 1
    # variables no statement names any more
    text_lines = "\n".join(line for s in program.main for line in s.lines())
    for name in program.used_subs():
        text_lines += "\n".join(line for s in program.subs[name] for line in s.lines())
    used = [v for v in program.variables if v.name in text_lines.replace(",", " ").replace("(", " ").split()]
    candidate = Program(program.part, used, program.main, program.subs, program.data, program.far, program.arith32)
    if len(used) < len(program.variables) and attempt(candidate):
        program = candidate
    return program, tries[0]


def regression_text(program, st, diff, seed):
    """The shrunk program as a simulated test: its expectations are the reference's values."""
    first = diff[0]
    head = [f"' Found by tools/progfuzz ({program.part}, seed {seed}): {first[0]} byte {first[1]} was {first[3]},",
            f"' the language gives {first[2]}."]
    return "\n".join(head) + "\n" + expectation_lines(program, st) + program.text()


def expectation_lines(program, st):
    """The reference's final values as the simulated tests' expectations."""
    expect = []
    for v in program.variables:
        values = [st.cells.get(c) for c in v.cells]
        if v.kind == "W" and not v.size and None not in values:
            expect.append(f"' expect ram16 {v.name} = {values[0] | values[1] << 8}")
            continue
        for k, value in enumerate(values):
            if value is not None:
                expect.append(f"' expect ram {v.name}{'+' + str(k) if k else ''} = {value}")
    return "".join(line + "\n" for line in expect)


def one_program(part, seed, statements):
    rng = random.Random(f"{part}:{seed}")
    return Generator(rng, part).program(statements)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--bin", required=True, help="the program folder (build/bin)")
    ap.add_argument("--part", action="append", choices=sorted(PARTS), help="part(s); all four by default")
    ap.add_argument("--seed", type=int, default=1, help="first seed")
    ap.add_argument("--count", type=int, default=20, help="programs per part")
    ap.add_argument("--statements", type=int, help="statements per program (the part's default otherwise)")
    ap.add_argument("--shrink-to", help="folder for the shrunk regression cases (e.g. tests/sim)")
    ap.add_argument("--keep", help="keep the work folder of the last program here")
    ap.add_argument("--print", action="store_true", help="print the first program and stop")
    ap.add_argument("--wrong-rule", help=argparse.SUPPRESS)  # a broken model, for the runner's own test
    ap.add_argument("--stop-at-first", action="store_true", help="stop at the first mismatch")
    ap.add_argument("--progress", type=int, default=0, help="print the counts every N programs")
    a = ap.parse_args()
    a.bin = os.path.abspath(a.bin)
    if a.print:
        print(one_program((a.part or ["16F84"])[0], a.seed, a.statements).text(), end="")
        return 0
    if not shutil.which("gpsim") or not os.path.exists(os.path.join(a.bin, "Ky_DOD16")):
        print("progfuzz: gpsim or Ky_DOD16 is missing")
        return SKIP
    if a.shrink_to:
        os.makedirs(a.shrink_to, exist_ok=True)  # a long run must not end at its first find
    runner = Runner(a.bin, a.keep, a.wrong_rule)
    failed = False
    for part in a.part or ["16F84", "16F877A", "12F509", "18F452"]:
        counts = {"ok": 0, "undecided": 0, "mismatch": 0, "chain": 0, "too_long": 0}
        started = time.time()
        for seed in range(a.seed, a.seed + a.count):
            program = one_program(part, seed, a.statements)
            outcome, details = runner.check(program)
            counts[outcome] += 1
            if outcome == "chain":
                failed = True
                print(f"{part} seed {seed}: chain failure: {details}", flush=True)
                if a.shrink_to:
                    keep_shrunk_chain(runner, program, details, part, seed, a.shrink_to)
                if a.stop_at_first:
                    break
            elif outcome == "mismatch":
                failed = True
                shown = ", ".join(f"{n}+{k} = {h} (expected {w})" for n, k, w, h in details[:6])
                print(f"{part} seed {seed}: MISMATCH {shown}", flush=True)
                if a.shrink_to:
                    keep_shrunk(runner, program, details, part, seed, a.shrink_to)
                if a.stop_at_first:
                    break
            done = seed - a.seed + 1
            if a.progress and done % a.progress == 0:
                print(f"{part}: {done} programs so far, {counts['mismatch']} mismatched, {counts['chain']} chain failures, "
                      f"{counts['undecided']} left out, {(time.time() - started) / 60:.1f} minutes", flush=True)
        minutes = (time.time() - started) / 60
        ran = counts["ok"] + counts["mismatch"]
        rate = ran / minutes if minutes else 0
        print(f"{part}: {ran} programs run, {counts['mismatch']} mismatched, {counts['chain']} chain failures, "
              f"{counts['undecided']} left out (model undecided), {counts['too_long']} refused as too long; "
              f"{rate:.0f} programs per minute", flush=True)
    return 1 if failed else 0


def keep_shrunk(runner, program, details, part, seed, folder):
    names = {n for n, _, _, _ in details}

    def still_fails(candidate):
        outcome, diff = runner.check(candidate)
        return outcome == "mismatch" and any(n in names for n, _, _, _ in diff)

    small, tries = shrink(program, still_fails)
    st = expected_state(small, runner.wrong_rule)
    outcome, diff = runner.check(small)
    path = os.path.join(folder, f"progfuzz_{part.lower()}_{seed}.bas")
    with open(path, "w", encoding="cp1252") as f:
        f.write(regression_text(small, st, diff or details, seed))
    print(f"  shrunk in {tries} runs to {len(small.text().splitlines())} lines: {path}", flush=True)


def error_kind(message):
    """A chain failure without its line number: which tool said what."""
    return re.sub(r"\(\d+\)", "", message or "")


def keep_shrunk_chain(runner, program, message, part, seed, folder):
    """A program the compiler accepts and a later tool refuses, shrunk to the same refusal."""
    kind = error_kind(message)

    def still_fails(candidate):
        outcome, details = runner.check(candidate)
        return outcome == "chain" and error_kind(details) == kind

    small, tries = shrink(program, still_fails)
    path = os.path.join(folder, f"progfuzz_{part.lower()}_{seed}_chain.bas")
    st = expected_state(small, runner.wrong_rule)
    with open(path, "w", encoding="cp1252") as f:
        f.write(f"' Found by tools/progfuzz ({part}, seed {seed}): {message}\n"
                + (expectation_lines(small, st) if st else "") + small.text())
    print(f"  shrunk in {tries} runs to {len(small.text().splitlines())} lines: {path}", flush=True)


if __name__ == "__main__":
    sys.exit(main())
