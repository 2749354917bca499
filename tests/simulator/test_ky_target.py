#!/usr/bin/env python3
"""ky-target: a 16F877A with the serial loader ($SELFPRG 3, at the cold start) on a pseudo-terminal.

The host side here is written from the loader's protocol: 'R' ah al n answers n words high byte
first and a checksum byte that makes the answered bytes add up to 0; 'W' ah al dh dl cs answers
'K', 'C' (checksum) or 'A' (address); 'Q' answers 'K'; any other byte '?'. The cable is one wire,
so every byte sent comes back first. Words read are checked against the HEX file the assembler
wrote. Exit status 77 (skipped) when the programs are not built.
"""
import argparse
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time
import tty
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
BIN = None
WORK = None
BASE = None


def build(work, source, name):
    shutil.copy(source, os.path.join(work, name + ".bas"))
    base = os.path.join(work, name)
    for tool, args in (("Ky_DOD16", [base, "/E"]), ("Ve_DIVI0", [base]), ("Za_ZUZ16", [base])):
        subprocess.run([os.path.join(BIN, tool)] + args, cwd=BIN, capture_output=True, timeout=120)
        err = base + ".ERR"
        if os.path.exists(err):
            with open(err, encoding="cp1252") as f:
                text = f.read()
            if "ERROR:" in text:
                raise AssertionError(f"{tool} failed on {name}: {text}")
    return base


def hex_words(path):
    """Program words by word address from an Intel HEX file (14-bit core: two bytes, low first)."""
    data, upper = {}, 0
    with open(path) as f:
        for line in f:
            line = line.strip()
            if not line.startswith(":"):
                continue
            raw = bytes.fromhex(line[1:])
            count, address, kind = raw[0], (raw[1] << 8) | raw[2], raw[3]
            if kind == 4:
                upper = (raw[4] << 8) | raw[5]
            elif kind == 0:
                for i in range(count):
                    data[(upper << 16) + address + i] = raw[4 + i]
    return {a // 2: data[a] | (data.get(a + 1, 0) << 8) for a in data if a % 2 == 0}


def checksum(payload):
    return (-sum(payload)) & 0xFF


def write_command(address, word):
    body = bytes([address >> 8, address & 0xFF, word >> 8, word & 0xFF])
    return b"W" + body + bytes([checksum(body)])


class Target:
    """ky-target started with `options`, and the host's end of its terminal."""

    def __init__(self, *options):
        self.link = os.path.join(WORK, "line")
        self.process = subprocess.Popen(
            [os.path.join(BIN, "ky-target"), "--device", "16F877A", "--hex", BASE + ".HEX",
             "--xtal", "4", "--link", self.link, *options],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        path = self.process.stdout.readline().strip()
        if not path:
            raise AssertionError("ky-target printed no terminal: " + self.process.stderr.read())
        self.fd = os.open(self.link, os.O_RDWR | os.O_NOCTTY)
        tty.setraw(self.fd)

    def talk(self, data, count, seconds=2.0):
        """Sends `data`, then collects up to `count` bytes (fewer when the line stays silent)."""
        os.write(self.fd, data)
        got, end = b"", time.monotonic() + seconds
        while len(got) < count and time.monotonic() < end:
            ready, _, _ = select.select([self.fd], [], [], 0.02)
            if ready:
                try:
                    got += os.read(self.fd, 256)
                except OSError:
                    break
        return got

    def close(self):
        try:
            os.close(self.fd)
        except OSError:
            pass
        if self.process.poll() is None:
            self.process.terminate()
        self.process.wait(timeout=10)
        self.report = self.process.stdout.read()
        self.process.stdout.close()
        self.process.stderr.close()
        return self.process.returncode


class LoaderOverTheTerminal(unittest.TestCase):
    def setUp(self):
        self.words = hex_words(BASE + ".HEX")

    def start(self, *options):
        target = Target("--hold-loader", *options)
        self.addCleanup(target.close)
        return target

    def read(self, target, address, n):
        command = bytes([ord("R"), address >> 8, address & 0xFF, n])
        answer = target.talk(command, len(command) + 2 * n + 1)
        self.assertEqual(answer[:len(command)], command, "the echo")
        return answer[len(command):]

    def test_greeting_reading_and_writing(self):
        t = self.start()
        self.assertEqual(t.talk(b"?", 2), b"??")
        body = self.read(t, 0x0800, 2)
        expected = bytes([self.words[0x800] >> 8, self.words[0x800] & 0xFF,
                          self.words[0x801] >> 8, self.words[0x801] & 0xFF])
        self.assertEqual(body, expected + bytes([checksum(expected)]))
        command = write_command(0x0C00, 0x1234)
        self.assertEqual(t.talk(command, 7), command + b"K")
        self.assertEqual(self.read(t, 0x0C00, 1), bytes([0x12, 0x34, checksum(b"\x12\x34")]))
        self.assertEqual(t.talk(b"Q", 2), b"QK")

    def test_faults_of_the_writes(self):
        blank = bytes([0x3F, 0xFF, checksum(b"\x3f\xff")])
        cases = [  # (fault, answers to two writes of 0C00h, the word left there)
            ("checksum@1", b"CK", bytes([0x12, 0x34, checksum(b"\x12\x34")])),
            ("checksum@1+", b"CC", blank),
            ("refuse@0x0C00", b"AA", blank),
        ]
        for fault, answers, left in cases:
            with self.subTest(fault=fault):
                t = Target("--hold-loader", "--fault", fault)
                try:
                    self.assertEqual(t.talk(b"?", 2), b"??")
                    command = write_command(0x0C00, 0x1234)
                    got = t.talk(command, 7) + t.talk(command, 7)
                    self.assertEqual(got, command + answers[:1] + command + answers[1:])
                    self.assertEqual(self.read(t, 0x0C00, 1), left)
                finally:
                    t.close()

    def test_faults_of_the_line(self):
        t = self.start("--fault", "drop@2")
        self.assertEqual(t.talk(b"?", 2), b"??")
        self.assertEqual(t.talk(b"R\x08\x00\x01", 7, seconds=0.5), b"R\x08\x00\x01", "echo only")

        t = self.start("--fault", "noecho@2")
        self.assertEqual(t.talk(b"?", 2), b"??")
        word = self.words[0x800]
        self.assertEqual(t.talk(b"R\x08\x00\x01", 3, seconds=0.5),
                         bytes([word >> 8, word & 0xFF, checksum(bytes([word >> 8, word & 0xFF]))]))

    def test_the_terminal_vanishes(self):
        t = Target("--hold-loader", "--fault", "vanish@2")
        self.assertEqual(t.talk(b"?", 2), b"??")
        t.talk(b"?", 1, seconds=0.5)
        self.assertEqual(t.process.wait(timeout=5), 0)
        self.assertFalse(os.path.lexists(t.link))
        t.close()


class EnteringTheLoader(unittest.TestCase):
    """XV is 7 once the program has run; the loader at the cold start runs first."""

    def run_for(self, options, host, seconds):
        t = Target("--report", "XV", "--report", "RB7", *options)
        host(t)
        time.sleep(seconds)
        self.assertEqual(t.close(), 0)
        return t.report.split("\n")[:2]

    def test_the_held_pin_keeps_the_chip_in_the_loader(self):
        greet = lambda t: self.assertEqual(t.talk(b"?", 2), b"??")
        cases = [  # (options, what the host does, seconds after it, what the run ends in)
            (["--hold-loader"], greet, 0.1, ["XV = 0", "RB7 = 1"]),
            # a host silent past the loader's time-out (0.46 s at 4 MHz) lets the program start
            (["--hold-loader"], greet, 1.5, ["XV = 7", "RB7 = 1"]),
            ([], lambda t: None, 1.5, ["XV = 7", "RB7 = 1"]),
            (["--hold-loader"], lambda t: (greet(t), self.assertEqual(t.talk(b"Q", 2), b"QK")), 1.5,
             ["XV = 7", "RB7 = 1"]),
        ]
        for options, host, seconds, report in cases:
            with self.subTest(options=options, seconds=seconds):
                self.assertEqual(self.run_for(options, host, seconds), report)


class CommandLine(unittest.TestCase):
    def run_target(self, *args):
        return subprocess.run([os.path.join(BIN, "ky-target"), *args], capture_output=True, text=True, timeout=30)

    def test_answers(self):
        cases = [
            (["--help"], 0, "usage: ky-target"),
            (["--device", "16F877A"], 2, "--hex"),
            (["--device", "16F877A", "--hex", BASE + ".HEX", "--fault", "melt@1"], 2, "melt@1"),
            (["--device", "16F877A", "--hex", os.path.join(WORK, "none.HEX")], 1, "none.HEX"),
            (["--device", "16F999", "--hex", BASE + ".HEX"], 1, "16F999"),
            (["--device", "16F877A", "--hex", BASE + ".HEX", "--loader-pin", "RF7"], 2, "RF7"),
        ]
        for args, code, text in cases:
            with self.subTest(args=args):
                out = self.run_target(*args)
                self.assertEqual(out.returncode, code, out.stderr)
                self.assertIn(text, out.stdout + out.stderr)


def main():
    global BIN, WORK, BASE
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    args, rest = parser.parse_known_args()
    BIN = os.path.abspath(args.bin)
    if not all(os.path.exists(os.path.join(BIN, t)) for t in ("ky-target", "Ky_DOD16", "Ve_DIVI0", "Za_ZUZ16")):
        print("ky-target or the chain is not built")
        return 77
    with tempfile.TemporaryDirectory() as work:
        WORK = work
        BASE = build(work, os.path.join(HERE, "programs", "loader_16f877a.bas"), "loader")
        result = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2).result
        return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
