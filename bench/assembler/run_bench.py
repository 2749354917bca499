#!/usr/bin/env python3
"""Assembles the same 100,000-line source with Za_ZUZ16 and with gpasm, five times each, checks
that both produced the same program words, and prints the best wall time of each and the ratio.
Usage: run_bench.py [program folder]   (default: build/bin of this checkout)"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import make_source  # noqa: E402


def best_of(runs, args, cwd):
    best = None
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(args, cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        took = time.perf_counter() - start
        best = took if best is None else min(best, took)
    return best


def program_words(path):
    words, upper = {}, 0
    for line in open(path):
        line = line.strip()
        count, address, kind = int(line[1:3], 16), int(line[3:7], 16), int(line[7:9], 16)
        if kind == 4:
            upper = int(line[9:13], 16) << 16
        if kind:
            continue
        for i in range(0, count, 2):
            word_address = (upper + address + i) // 2
            if word_address < 0x2000:
                words[word_address] = int(line[11 + 2 * i:13 + 2 * i], 16) * 256 + int(line[9 + 2 * i:11 + 2 * i], 16)
    return words


def main():
    bin_dir = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "build", "bin"))
    if not shutil.which("gpasm"):
        print("gpasm is not installed")
        return 1
    work = tempfile.mkdtemp(prefix="za_bench_")
    try:
        make_source.main(os.path.join(work, "BENCH.SRC"))
        shutil.copy(os.path.join(work, "BENCH.SRC"), os.path.join(work, "bench.asm"))
        with open(os.path.join(work, "BENCH.SRC"), "rb") as f:
            print("source:", sum(1 for _ in f), "lines")
        za = best_of(5, [os.path.join(bin_dir, "Za_ZUZ16"), "BENCH"], work)
        gp = best_of(5, ["gpasm", "-q", "-o", "gp.hex", "bench.asm"], work)
        ours, theirs = program_words(os.path.join(work, "BENCH.HEX")), program_words(os.path.join(work, "gp.hex"))
        print("program words:", len(ours), "identical" if ours == theirs else "DIFFERENT")
        print(f"Za_ZUZ16 {za:.3f} s   gpasm {gp:.3f} s   gpasm/Za_ZUZ16 = {gp / za:.2f}")
        return 0 if ours == theirs else 1
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
