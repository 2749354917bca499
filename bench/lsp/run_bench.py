#!/usr/bin/env python3
"""Time from didChange to the diagnostics it causes, through ky-lsp's pipes, for the largest
example and a program of 5,000 lines (bench/compiler/make_program.py).

usage: run_bench.py [BIN_FOLDER] [CHANGES]     (default build/bin, 20)

Each program is opened, then changed CHANGES times (a blank appended to its last line, so every
change compiles the whole text); the median and the worst time are printed, once without the
debounce (what a check costs) and once with the server's default one (what the user waits), with
the server's CPU time per change."""
import os
import statistics
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.join(here, "..", "..")
sys.path.insert(0, os.path.join(root, "tests", "lsp"))
from lspclient import Client  # noqa: E402

bin_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build", "bin")
changes = int(sys.argv[2]) if len(sys.argv) > 2 else 20


def cpu_ms(pid):
    """CPU time the process has used: the check's cost apart from waiting for a busy machine."""
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) * 1000 / os.sysconf("SC_CLK_TCK")


def measure(server_args, text, uri):
    client = Client(os.path.join(bin_dir, "ky-lsp"), *server_args)
    client.request("initialize", {"capabilities": {}})
    client.notify("textDocument/didOpen",
                  {"textDocument": {"uri": uri, "languageId": "kybasic", "version": 1, "text": text}})
    client.diagnostics(uri)
    times = []
    cpu_before = cpu_ms(client.proc.pid)
    for k in range(changes):
        text = text.rstrip("\n") + " \n"
        started = time.perf_counter()
        client.notify("textDocument/didChange", {"textDocument": {"uri": uri, "version": k + 2},
                                                 "contentChanges": [{"text": text}]})
        diagnostics = client.diagnostics(uri)
        times.append((time.perf_counter() - started) * 1000)
    cpu = (cpu_ms(client.proc.pid) - cpu_before) / changes
    client.request("shutdown", None)
    client.notify("exit", None)
    client.close()
    return times, cpu, diagnostics


examples = [os.path.join(root, "examples", n) for n in os.listdir(os.path.join(root, "examples"))]
largest = max(examples, key=lambda p: len(open(p, encoding="latin-1").read().splitlines()))
with tempfile.TemporaryDirectory() as folder:
    big = os.path.join(folder, "big5000.bas")
    subprocess.run([sys.executable, os.path.join(root, "bench", "compiler", "make_program.py"), "5000", big],
                   check=True)
    print(f"{'program':16} {'lines':>6} {'debounce':>9} {'median ms':>10} {'worst ms':>9} {'cpu ms':>7}  diagnostics")
    for path in (largest, big):
        text = open(path, encoding="latin-1").read()
        uri = "file://" + os.path.join(folder, os.path.basename(path))
        for args, label in (["--debounce=0"], "0"), ([], "default"):
            times, cpu, diagnostics = measure(args, text, uri)
            print(f"{os.path.basename(path):16} {len(text.splitlines()):6} {label:>9} "
                  f"{statistics.median(times):10.1f} {max(times):9.1f} {cpu:7.1f}  {len(diagnostics)}")
