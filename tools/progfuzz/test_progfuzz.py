#!/usr/bin/env python3
"""The reference model on the language's own examples, and the runner shown able to fail: with
a deliberately wrong rule in the model a simulated program is reported as a mismatch at once.
   test_progfuzz.py            the model alone (no tools needed)
   test_progfuzz.py --bin DIR  also the runner on the chain and gpsim (skipped without them)
"""
import argparse
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from reference import (BitPos, Const, Convert, EndExpr, For, If, Let, Lookup, Ref, Simple, State, Var)  # noqa: E402

SKIP = 77


def run(statements):
    st = State()
    for s in statements:
        s.run(st)
    return st


def check_model():
    """(what, got, expected) of each example that the model gets wrong."""
    b, c, w, w2 = Var("BB", "B"), Var("CC", "B"), Var("WW", "W"), Var("W2", "W")
    arr = Var("AR", "B", size=5)
    failures = []
    count = [0]

    def expect(what, got, want):
        count[0] += 1
        if got != want:
            failures.append((what, got, want))

    st = run([Let(w, [Const(1000), ], []), Let(w2, [Ref(w), Const(0)], ["/"])])
    expect("1000 / 0", st.get(w2), 65535)
    st = run([Let(w, [Const(1000)], []), Let(w2, [Ref(w), Const(0)], ["MOD"])])
    expect("1000 MOD 0", st.get(w2), 1000)
    st = run([Let(w, [Const(200)], []), Let(w2, [Ref(w), Const(200)], ["*"])])
    expect("200 * 200", (st.get(w2), st.flag), (40000, 0))
    st = run([Let(w, [Const(300)], []), Let(w2, [Ref(w), Const(300)], ["*"])])
    expect("300 * 300", (st.get(w2), st.flag), (24464, 1))
    # no precedence: A + B * C is (A + B) * C
    st = run([Let(b, [Const(2)], []), Let(c, [Const(3)], []), Let(w, [Ref(b), Ref(c), Const(4)], ["+", "*"])])
    expect("2 + 3 * 4", st.get(w), 20)
    # a byte keeps the low byte of a 16-bit result; 8-bit sums wrap and set the flag
    st = run([Let(w, [Const(300)], []), Let(b, [Ref(w), Const(100)], ["-"])])
    expect("byte = 300 - 100", st.get(b), 200)
    st = run([Let(b, [Const(200)], []), Let(c, [Ref(b), Const(100)], ["+"])])
    expect("200 + 100 in a byte", (st.get(c), st.flag), (44, 1))
    st = run([Let(b, [Const(5)], []), Let(c, [Ref(b), Const(6)], ["-"])])
    expect("5 - 6 in a byte", (st.get(c), st.flag), (255, 1))
    # FOR 10 TO 1 with a byte counts through the wrap-around: 248 passes, then I = 2
    st = run([Let(c, [Const(0)], []), For(b, Const(10), Const(1), 0, [Simple("INC", c)])])
    expect("FOR 10 TO 1 passes", (st.get(c), st.get(b)), (248, 2))
    st = run([Let(c, [Const(0)], []), For(b, Const(5), Const(5), 0, [Simple("INC", c)])])
    expect("FOR 5 TO 5 passes", (st.get(c), st.get(b)), (1, 6))
    # FOR I = 2 TO C + 1 OR I with C = 3: the end, 6, is computed once, after I got its start,
    # and stays while the body changes C; 5 passes
    st = run([Let(c, [Const(3)], []),
              For(b, Const(2), EndExpr([Ref(c), Const(1), Ref(b)], ["+", "OR"]), 0, [Simple("INC", c)])])
    expect("FOR 2 TO C + 1 OR I passes", (st.get(c), st.get(b)), (8, 7))
    # shifts and rotations of words
    for keyword, start, want in [("SHL", 0x8000, 0), ("SHR", 1, 0), ("ROTL", 0x8001, 3), ("ROTR", 1, 0x8000)]:
        st = run([Let(w, [Const(start)], []), Simple(keyword, w)])
        expect(f"{keyword} {start:#x}", st.get(w), want)
    # a word whose high byte is unknown (an AUTO byte never set, POKEd there): after SHR its
    # low byte is unknown too, not the byte it held
    for keyword in ("SHR", "ROTL"):
        st = State()
        st.put(w, 0x02D9)
        st.cells[w.cells[1]] = None
        Simple(keyword, w).run(st)
        expect(f"{keyword} of a half-known word", st.cells.get(w.cells[0]), None)
    st = run([Let(b, [Const(1)], []), Simple("ROTR8", b)])
    expect("ROTR8 1", st.get(b), 0x80)
    # BITPOS 9 into a word sets the high byte to 2 and keeps the low byte
    st = run([Let(w, [Const(0x0055)], []), Let(b, [Const(9)], []), BitPos(w, b)])
    expect("BITPOS 9", st.get(w), 0x0255)
    # LOOKUP past the list keeps the destination; LOOKDN gives the first index of the value
    st = run([Let(b, [Const(77)], []), Lookup("LOOKUP", b, Const(3), [Const(10), Const(20), Const(30)])])
    expect("LOOKUP 3", st.get(b), 77)
    st = run([Lookup("LOOKDN", b, Const(20), [Const(10), Const(20), Const(30)])])
    expect("LOOKDN 20", st.get(b), 1)
    # conversions, least significant digit first
    st = run([Let(c, [Const(7)], []), Convert("CONDEZ", c, arr)])
    expect("CONDEZ 7", [st.get(arr, k, 1) for k in range(3)], [7, 0, 0])
    st = run([Let(w, [Const(42)], []), Convert("CONASC", w, arr)])
    expect("CONASC 42", [st.get(arr, k, 1) for k in range(5)], [0x32, 0x34, 32, 32, 32])
    st = run([Let(w, [Const(12345)], []), Convert("BINTOBCD", w, arr)])
    expect("BINTOBCD 12345", [st.get(arr, k, 1) for k in range(5)], [0x45, 0x23, 0x01, 0, 0])
    # a 16-bit comparison subtracts left from right and leaves that borrow in the flag
    st = run([Let(w, [Const(500)], []), If(Ref(w), ">", Const(400), Let(b, [Const(1)], []))])
    expect("IF 500 > 400", (st.get(b), st.flag), (1, 1))
    return count[0], failures


def check_runner(bin_dir):
    """The runner with a reversed subtraction in the model must report the first program."""
    if not shutil.which("gpsim") or not os.path.exists(os.path.join(bin_dir, "Ky_DOD16")):
        return None
    out = subprocess.run([sys.executable, os.path.join(HERE, "progfuzz.py"), "--bin", bin_dir, "--part", "16F84",
                          "--count", "3", "--wrong-rule", "reversed-subtraction", "--stop-at-first"],
                         capture_output=True, text=True, timeout=300)
    return out.returncode == 1 and "16F84 seed 1: MISMATCH" in out.stdout, out.stdout + out.stderr


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin")
    a = ap.parse_args()
    total, failures = check_model()
    for what, got, want in failures:
        print(f"FAIL: model: {what} gave {got}, expected {want}")
    if a.bin:
        result = check_runner(os.path.abspath(a.bin))
        if result is None:
            print("runner: gpsim or Ky_DOD16 is missing")
            return SKIP if not failures else 1
        caught, text = result
        if not caught:
            print("FAIL: runner: a wrong rule of the model was not reported at the first program:\n" + text)
            failures.append("runner")
        else:
            print("runner: the wrong rule was reported at the first program")
        total += 1
    print(f"{total - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
