#!/usr/bin/env python3
"""Di_REZOR --console against ky-target: a chip in gpsim whose loader pin is a pseudo-terminal.

The program (programs/debug_loop.bas) adds KK to SUM in a FOR loop. The debugger stops in the
loop, steps, reads a byte, a word and an array, changes KK half way, and the values it reads later
and the RAM ky-target reports at the end must be those a model of the BASIC loop computes. Exit
status 77 (skipped) when the programs are not built.
"""
import argparse
import os
import re
import signal
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
BIN = None
WORK = None

# part -> (loader pin's port as $DEBUG takes it, statements of padding)
PARTS = {"16F877A": ("6", 210), "16F628A": ("6", 0), "18F452": ("3969", 0)}


BUILT = {}


def build(part, debug=True):
    if (part, debug) not in BUILT:
        BUILT[(part, debug)] = build_once(part, debug)
    return BUILT[(part, debug)]


def build_once(part, debug):
    port, pad = PARTS[part]
    folder = os.path.join(WORK, f"{part.lower()}{'' if debug else '_plain'}")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(HERE, "programs", "debug_loop.bas")) as f:
        text = f.read().replace("@PART@", part).replace("@PIN@", port)
    text = text.replace("@PAD@", "\n".join(["LET PD = PD + 1"] * pad) if pad else "' no padding")
    if not debug:
        text = text.replace("$DEBUG", "' $DEBUG")
    base = os.path.join(folder, "prog")
    with open(base + ".bas", "w", newline="\r\n") as f:
        f.write(text)
    out = subprocess.run([os.path.join(BIN, "Ky_BAS"), "--console", base], cwd=folder, capture_output=True,
                         text=True, timeout=300)
    if out.returncode != 0:
        raise AssertionError(f"{part} does not build: {out.stdout}{out.stderr}")
    return base, text.splitlines()


def line_of(lines, statement):
    return lines.index(statement) + 1


def loop_model(kk_before, kk_after, iterations_before):
    """SUM after the loop, KK changed after `iterations_before` passes; words wrap at 65536."""
    total = 1000
    for ix in range(1, 6):
        total = (total + (kk_before if ix <= iterations_before else kk_after)) & 0xFFFF
    return total


class Target:
    def __init__(self, part, hexfile, *options):
        self.link = os.path.join(WORK, "line")
        self.process = subprocess.Popen(
            [os.path.join(BIN, "ky-target"), "--device", part, "--hex", hexfile, "--xtal", "20",
             "--link", self.link, *options],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        if not self.process.stdout.readline().strip():
            raise AssertionError("ky-target printed no terminal")

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
        self.process.wait(timeout=10)
        if self.process.stdout.closed:
            return ""
        report = self.process.stdout.read()
        self.process.stdout.close()
        return report


def rezor(base, commands, *options, port=None):
    return subprocess.run([os.path.join(BIN, "Di_REZOR"), "--console", "--port", port or os.path.join(WORK, "line"),
                           *options, base], input="".join(c + "\n" for c in commands), capture_output=True,
                          text=True, timeout=120)


class Debugger(unittest.TestCase):
    def session(self, part):
        base, lines = build(part)
        target = Target(part, base + ".HEX", "--report", "RES", "--report", "RES+1", "--report", "ZZDONE")
        self.addCleanup(target.stop)
        return base, lines, target

    def check_part(self, part):
        base, lines, target = self.session(part)
        body, after = line_of(lines, "LET SUM = SUM + KK"), line_of(lines, "NEXT IX")
        done = line_of(lines, "LET ZZDONE = 1")
        out = rezor(base, ["where", "break %d" % (body - 1), "run", "print IX", "print SUM", "print ARR(2)", "print ARR",
                           "step", "step", "step", "where", "print SUM", "print IX", "set KK = 100",
                           "delete 1", "break %d" % done, "run", "print RES", "print SUM", "eeprom 5", "delete 1",
                           "run", "quit"], "--run-wait", "1")
        self.assertEqual(out.returncode, 0, out.stdout + out.stderr)
        said = out.stdout.splitlines()
        # joined at the stop the chip makes before its first statement, whose report went by
        # before the port was open: the chip's own record of its place tells
        self.assertEqual(said.pop(0), "at the start, before the first statement")
        # the empty line before the loop body: the next statement's line, and said so
        self.assertRegex(said[0], r"^line %d has no statement: breakpoint 1 at line %d \(([0-9A-F]{4})h\)"
                         % (body - 1, body))
        address = int(re.match(r".*\(([0-9A-F]{4})h\)", said[0]).group(1), 16)
        if PARTS[part][1]:
            self.assertGreaterEqual(address, 0x800, "the loop lies past the first 2K words")
        self.assertTrue(said[1].startswith("stopped at line %d " % body), said[1])
        # first pass, before the body: IX = 1, SUM as set, the array as written
        self.assertEqual(said[2:6], ["IX = 1", "SUM = 1000", "ARR(2) = 33", "ARR = 11 22 33 44"])
        # three statements: the body, NEXT (round again), the body
        self.assertEqual([s.split(" (")[0] for s in said[6:10]],
                         ["line %d" % after, "line %d" % body, "line %d" % after, "line %d" % after])
        self.assertEqual(said[10:13], ["SUM = %d" % (1000 + 3 + 3), "IX = 2", "KK = 100"])
        expected = loop_model(3, 100, 2)
        self.assertTrue(said[15].startswith("stopped at line %d " % done), said[15])
        self.assertEqual(said[16:18], ["RES = %d" % (expected + 1), "SUM = %d" % expected])
        # WRITE 5 77 ran before the loop
        self.assertEqual(said[18], "EEPROM 0005h = 77")
        self.assertEqual(said[-2:], ["running: no breakpoint reached within 1 s", "the program runs on"])
        report = target.stop()
        self.assertIn("RES = %d" % ((expected + 1) & 0xFF), report)
        self.assertIn("RES+1 = %d" % ((expected + 1) >> 8), report)
        self.assertIn("ZZDONE = 1", report)

    def test_break_step_print_set_and_run_on(self):
        for part in PARTS:
            with self.subTest(part=part):
                self.check_part(part)

    def test_faults_each_with_its_message(self):
        base, lines = build("16F877A")
        cases = [
            # (commands, exit code, text on standard error)
            (["print NOPE"], 6, "the program defines no variable NOPE"),
            (["break 9999"], 6, "no statement on line 9999"),
            (["set KK = 300"], 6, "300 does not fit KK (byte)"),
            (["print ARR(4)"], 6, "ARR has 4 element(s)"),
        ]
        for commands, code, text in cases:
            with self.subTest(commands=commands):
                target = Target("16F877A", base + ".HEX")
                self.addCleanup(target.stop)
                out = rezor(base, commands)
                self.assertEqual(out.returncode, code, out.stdout + out.stderr)
                self.assertIn(text, out.stderr)
                target.stop()

    def test_a_lost_answer_ends_the_session(self):
        base, lines = build("16F877A")
        # commands: 1 the 00h that finds the stop at the start, 2 and 3 the reads of its place, 4 its
        # breakpoints, 5 those of run, 6 'g', 7 the read of print
        target = Target("16F877A", base + ".HEX", "--fault", "drop@7")
        self.addCleanup(target.stop)
        out = rezor(base, ["break %d" % line_of(lines, "LET SUM = SUM + KK"), "run", "print SUM", "print IX"])
        self.assertEqual(out.returncode, 1, out.stdout + out.stderr)
        self.assertIn("print SUM: the chip did not answer", out.stderr)
        self.assertNotIn("IX =", out.stdout)

    def test_lines_of_an_include_file(self):
        folder = os.path.join(WORK, "include")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "prog.bas"), "w", newline="\r\n") as f:
            f.write("DEFINE DEVICE = 16F877A, HS_OSC, WDT_OFF\nXTAL 20\n$DEBUG 0, 6, 7\nDEFINE XB = AUTO\n"
                    "LET XB = 1\n$INCLUDE sub\nLET XB = 3\nFIN: GOTO FIN\n")
        with open(os.path.join(folder, "sub.inc"), "w", newline="\r\n") as f:
            f.write("' the included part\nLET XB = 2\n")
        base = os.path.join(folder, "prog")
        built = subprocess.run([os.path.join(BIN, "Ky_BAS"), "--console", base], cwd=folder, capture_output=True,
                               text=True, timeout=300)
        self.assertEqual(built.returncode, 0, built.stdout)
        target = Target("16F877A", base + ".HEX")
        self.addCleanup(target.stop)
        out = rezor(base, ["break sub.inc:1", "run", "print XB", "step", "print XB"])
        self.assertEqual(out.returncode, 0, out.stdout + out.stderr)
        said = [re.sub(r" \([0-9A-F]{4}h\)", "", line) for line in out.stdout.splitlines()]
        self.assertEqual(said[:5], ["line 1 has no statement: breakpoint 1 at sub.inc line 2: LET XB = 2",
                                    "stopped at sub.inc line 2: LET XB = 2", "XB = 1",
                                    "line 7: LET XB = 3", "XB = 2"])

    def test_a_build_without_debug_is_refused(self):
        base, _ = build("16F877A", debug=False)
        out = rezor(base, ["where"])
        self.assertEqual(out.returncode, 3, out.stdout + out.stderr)
        self.assertIn("was built without $DEBUG", out.stderr)

    def test_no_chip_answers(self):
        base, _ = build("16F877A")
        master, slave = os.openpty()
        self.addCleanup(os.close, master)
        self.addCleanup(os.close, slave)
        out = rezor(base, ["where"], "--wait", "1", port=os.ttyname(slave))
        self.assertEqual(out.returncode, 5, out.stdout + out.stderr)
        self.assertIn("no chip answers on " + os.ttyname(slave), out.stderr)


def main():
    global BIN, WORK
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    args, rest = parser.parse_known_args()
    BIN = os.path.abspath(args.bin)
    if not all(os.path.exists(os.path.join(BIN, t)) for t in ("ky-target", "Di_REZOR", "Ky_BAS")):
        print("ky-target, Di_REZOR or the chain is not built")
        return 77
    with tempfile.TemporaryDirectory() as work:
        WORK = work
        result = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2).result
        return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
