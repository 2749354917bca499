#!/usr/bin/env python3
"""Headless Neovim (its built-in client, the set-up of editors/neovim) opens an example with an
error put in and must report that error at its line, with the compiler's number and text.

usage: nvim_test.py PATH/TO/ky-lsp
"""
import os
import shutil
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.join(here, "..", "..")
server = os.path.abspath(sys.argv[1])
message20 = open(os.path.join(root, "data", "ky_dod16.txt"), encoding="latin-1").read().splitlines()[19]

lines = open(os.path.join(root, "examples", "blink.bas"), encoding="latin-1").read().splitlines()
# after the DEVICE line, so that the program is otherwise the example as shipped
at = next(k for k, l in enumerate(lines) if "DEVICE" in l.upper()) + 1
lines.insert(at, "GOTO NOWHERE")
with tempfile.TemporaryDirectory() as folder:
    program = os.path.join(folder, "blink.bas")
    with open(program, "w", encoding="latin-1") as f:
        f.write("\n".join(lines) + "\n")
    run = subprocess.run(["nvim", "--headless", "-u", "NONE", "-i", "NONE", "-c",
                          "luafile " + os.path.join(here, "nvim_diagnostics.lua"), "--", program],
                         env={**os.environ, "KY_LSP": server}, capture_output=True, text=True, timeout=60)
# the compiler adds the name it did not find and its column
expected = f"{at + 1}: [20] {message20}: NOWHERE (column 6)"
print(run.stdout.strip())
if run.returncode != 0 or run.stdout.strip() != expected:
    print(f"expected: {expected}\nstderr: {run.stderr}", file=sys.stderr)
    sys.exit(1)
