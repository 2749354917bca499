#!/usr/bin/env python3
"""Zu_DADU against ky-target: a chip in gpsim whose loader pin is a pseudo-terminal.

Each program is built twice, with VALUE 65 and 66; the chip starts with the first build held in
its loader, Zu_DADU loads the second, and after Q the program sends its value on the loader pin,
so the host hears which build runs. The faults are ky-target's. Exit status 77 (skipped) when the
programs are not built.
"""
import argparse
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import tty
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
BIN = None
WORK = None
PROGRAMS = {}  # (part, value) -> base


def build(part, value):
    name = f"{part.lower()}_{value}"
    folder = os.path.join(WORK, name)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(HERE, "programs", f"count_{part.lower()}.bas")) as f:
        text = f.read().replace("VALUE", str(value))
    base = os.path.join(folder, "prog")
    with open(base + ".bas", "w", newline="\r\n") as f:
        f.write(text)
    out = subprocess.run([os.path.join(BIN, "Ky_BAS"), "--console", base], cwd=folder, capture_output=True,
                         text=True, timeout=120)
    if out.returncode != 0:
        raise AssertionError(f"{name} does not build: {out.stdout}{out.stderr}")
    return base


class Target:
    """ky-target with `hexfile`, and a quiet hold on its terminal for hearing the program."""

    def __init__(self, part, hexfile, *options, xtal="20"):
        self.link = os.path.join(WORK, "line")
        self.process = subprocess.Popen(
            [os.path.join(BIN, "ky-target"), "--device", part, "--hex", hexfile, "--xtal", xtal,
             "--link", self.link, *options],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        if not self.process.stdout.readline().strip():
            raise AssertionError("ky-target printed no terminal")

    def hear(self, seconds=1.5, until=None):
        """What the line carries for a while, once Zu_DADU has let go of it; with `until`, up to
        `seconds` but no longer than it takes to hear that (the chip lags on a busy machine)."""
        fd = os.open(self.link, os.O_RDWR | os.O_NOCTTY)
        tty.setraw(fd)
        got, end = b"", time.monotonic() + seconds
        try:
            while time.monotonic() < end and not (until and until in got):
                if select.select([fd], [], [], 0.05)[0]:
                    got += os.read(fd, 256)
        except OSError:
            pass
        os.close(fd)
        return got

    def stop(self):
        """Ends ky-target; what it reported (--report) at the end."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
        self.process.wait(timeout=10)
        if self.process.stdout.closed:
            return ""
        report = self.process.stdout.read()
        self.process.stdout.close()
        return report


def zudadu(base, *options):
    env = dict(os.environ, LANG="C", LC_ALL="C")
    return subprocess.run([os.path.join(BIN, "Zu_DADU"), "--console", "--port", os.path.join(WORK, "line"),
                           *options, base], capture_output=True, text=True, timeout=300, env=env)


class Download(unittest.TestCase):
    def load(self, part, *faults, xtal="20"):
        target = Target(part, PROGRAMS[(part, 65)] + ".HEX", "--hold-loader", "--report", "XV", *faults, xtal=xtal)
        self.addCleanup(target.stop)
        return target, zudadu(PROGRAMS[(part, 66)])

    def test_the_new_build_runs_after_the_download(self):
        for part, xtal in (("16F877A", "4"), ("18F452", "20")):
            with self.subTest(part=part):
                target, out = self.load(part, xtal=xtal)
                self.assertEqual(out.returncode, 0, out.stdout + out.stderr)
                self.assertIn("1 of ", out.stdout, "one block differs")
                heard = target.hear(15, until=b"BBB")
                self.assertIn(b"BBB", heard)
                self.assertNotIn(b"A", heard)
                # and in RAM, read through the engine
                self.assertIn("XV = 66", target.stop())

    def test_without_the_download_the_old_build_runs(self):
        target = Target("16F877A", PROGRAMS[("16F877A", 65)] + ".HEX", "--hold-loader", xtal="4")
        self.addCleanup(target.stop)
        fd = os.open(target.link, os.O_RDWR | os.O_NOCTTY)
        tty.setraw(fd)
        os.write(fd, b"Q")
        os.close(fd)
        self.assertIn(b"AAA", target.hear(15, until=b"AAA"))

    def test_faults_of_ky_target(self):
        # the 16F877A build differs in the block of the constant; its address from a clean run
        cases = [
            # (fault, exit code, text in the messages, the program heard afterwards)
            (["--fault", "checksum@1"], 0, "try 1 of 3", b"BBB"),
            (["--fault", "checksum@1+"], 1, "failed 3 times", None),
            (["--fault", "noecho@3"], 1, "echo was lost", None),
            (["--fault", "drop@3"], 1, "stopped answering", None),
            (["--fault", "vanish@3"], 1, "is gone", None),
        ]
        for faults, code, text, heard in cases:
            with self.subTest(faults=faults):
                target, out = self.load("16F877A", *faults, xtal="4")
                self.assertEqual(out.returncode, code, out.stdout + out.stderr)
                self.assertIn(text, out.stdout)
                if heard:
                    self.assertIn(heard, target.hear(15, until=heard))
                target.stop()

    def test_a_refused_block_is_named_with_the_old_and_new_ranges(self):
        target, out = self.load("16F877A", "--fault", "refuse@0x0160", xtal="4")
        self.assertEqual(out.returncode, 1, out.stdout)
        self.assertIn("Stopped: the block at 0160h failed 3 times", out.stdout)
        self.assertIn("New program at: -; old program still at: 0160h-0163h", out.stdout)

    def test_no_loader_answers_when_the_program_runs(self):
        target = Target("16F877A", PROGRAMS[("16F877A", 65)] + ".HEX", xtal="4")
        self.addCleanup(target.stop)
        target.hear(15, until=b"A")  # past the loader's wait at reset: the program runs
        started = time.monotonic()
        out = zudadu(PROGRAMS[("16F877A", 66)], "--wait", "2")
        self.assertEqual(out.returncode, 5, out.stdout)
        self.assertIn("no loader answers on " + os.path.join(WORK, "line") +
                      ": hold the loader pin and reset the chip", out.stdout)
        self.assertLess(time.monotonic() - started, 10)

    def test_a_16f628a_loader_cannot_take_a_program(self):
        target, out = self.load("16F628A")
        self.assertEqual(out.returncode, 3, out.stdout)
        self.assertIn("cannot read program memory (16F628A)", out.stdout)


def main():
    global BIN, WORK
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    args, rest = parser.parse_known_args()
    BIN = os.path.abspath(args.bin)
    if not all(os.path.exists(os.path.join(BIN, t)) for t in ("ky-target", "Zu_DADU", "Ky_BAS")):
        print("ky-target, Zu_DADU or the chain is not built")
        return 77
    with tempfile.TemporaryDirectory() as work:
        WORK = work
        for part in ("16F877A", "18F452", "16F628A"):
            for value in (65, 66):
                PROGRAMS[(part, value)] = build(part, value)
        result = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2).result
        return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
