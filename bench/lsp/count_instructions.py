#!/usr/bin/env python3
"""Instructions ky-lsp executes per change of the 5,000-line program, counted by valgrind's
callgrind, which the machine's load does not disturb (wall times do).

usage: count_instructions.py [BIN_FOLDER] [CHANGES]     (default build/bin, 4)

The server runs twice under callgrind: once opening the program only, once opening it and then
taking CHANGES changes (a blank appended, so every change compiles the whole text). The
difference divided by CHANGES is the cost of one change; the profiles are kept for
callgrind_annotate."""
import os
import re
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.join(here, "..", "..")
sys.path.insert(0, os.path.join(root, "tests", "lsp"))
from lspclient import Client  # noqa: E402

bin_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build", "bin")
changes = int(sys.argv[2]) if len(sys.argv) > 2 else 4
TIMEOUT = 600  # seconds for one answer under valgrind


def run(text, uri, count, profile):
    client = Client("valgrind", "--tool=callgrind", f"--callgrind-out-file={profile}",
                    os.path.join(bin_dir, "ky-lsp"), "--debounce=0")
    client.request("initialize", {"capabilities": {}}, TIMEOUT)
    client.notify("textDocument/didOpen",
                  {"textDocument": {"uri": uri, "languageId": "kybasic", "version": 1, "text": text}})
    client.diagnostics(uri, TIMEOUT)
    for k in range(count):
        text = text.rstrip("\n") + " \n"
        client.notify("textDocument/didChange", {"textDocument": {"uri": uri, "version": k + 2},
                                                 "contentChanges": [{"text": text}]})
        client.diagnostics(uri, TIMEOUT)
    client.request("shutdown", None, TIMEOUT)
    client.notify("exit", None)
    client.close()
    client.proc.stdout.close()
    client.proc.stderr.close()
    with open(profile) as f:
        totals = re.search(r"^(?:summary|totals): (\d+)", f.read(), re.MULTILINE)
    return int(totals.group(1))


folder = tempfile.mkdtemp(prefix="ky-lsp-callgrind-")
big = os.path.join(folder, "big5000.bas")
subprocess.run([sys.executable, os.path.join(root, "bench", "compiler", "make_program.py"), "5000", big], check=True)
text = open(big, encoding="latin-1").read()
uri = "file://" + big
opened = run(text, uri, 0, os.path.join(folder, "open.out"))
changed = run(text, uri, changes, os.path.join(folder, "changes.out"))
print(f"start and open: {opened:,} instructions")
print(f"per change:     {(changed - opened) // changes:,} instructions ({changes} changes)")
print(f"profiles in {folder}")
