#!/usr/bin/env python3
"""Every example of examples/ on the virtual board (Du_RAZ16 --console with a script).

Each program goes through the real chain and runs on the board Du_RAZ16 proposes from its own
statements; the script presses keys, types, turns knobs. What the outputs must show is worked
out here from the BASIC rules and the example's comment (LCD fields, PRINT fields, A/D scaling),
never taken from an earlier run. Exit status 77 (skipped) when the tools are not built.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_simulator  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLES = os.path.join(HERE, "..", "..", "examples")
BIN = None


def build(work, name):
    """The example through the chain, as the other simulator tests build their programs."""
    return test_simulator.build(work, os.path.join(EXAMPLES, name + ".bas"))


def board(base, script, extra=(), expect_code=0):
    """Runs the board; returns (stdout, stderr). `script` is the script file's text."""
    path = base + ".script"
    with open(path, "w") as f:
        f.write(script)
    out = subprocess.run([os.path.join(BIN, "Du_RAZ16"), "--console", base, "--script", path, *extra],
                         capture_output=True, text=True, errors="replace", timeout=300)
    if out.returncode != expect_code:
        raise AssertionError(f"exit {out.returncode}, not {expect_code}:\n{out.stdout}\n{out.stderr}")
    return out.stdout, out.stderr


def report(stdout, title="end"):
    """The lines of one report ('--- end at ...' up to the next '---')."""
    m = re.search(rf"^--- {title} at .*?$\n(.*?)(?=^--- |\Z)", stdout, re.MULTILINE | re.DOTALL)
    if not m:
        raise AssertionError(f"no report '{title}' in:\n{stdout}")
    return m.group(1)


def lcd(section, line, width=16):
    m = re.search(rf'^lcd {line} "(.*)"$', section, re.MULTILINE)
    if not m:
        raise AssertionError(f"no lcd line {line} in:\n{section}")
    text = m.group(1).encode().decode("unicode_escape")
    assert len(text) == width, text
    return text.rstrip()


def terminal(section, pin):
    m = re.search(rf'^terminal {pin} "(.*)"$', section, re.MULTILINE)
    if not m:
        raise AssertionError(f"no terminal {pin} in:\n{section}")
    return m.group(1).encode().decode("unicode_escape")


def var(section, name):
    m = re.search(rf"^{name} = (\d+)$", section, re.MULTILINE)
    if not m:
        raise AssertionError(f"no {name} in:\n{section}")
    return int(m.group(1))


def led_times(section, pin):
    """(final level, [(level, ms), ...]) of an LED."""
    m = re.search(rf"^led {pin} (on|off)(?:: (.*))?$", section, re.MULTILINE)
    if not m:
        raise AssertionError(f"no led {pin} in:\n{section}")
    changes = re.findall(r"(on|off) at ([\d.]+) ms", m.group(2) or "")
    return m.group(1) == "on", [(lvl == "on", float(t)) for lvl, t in changes]


def number_field(value, width):
    """A number right-aligned with blanks, as the LCD and PRINT routines blank leading zeros."""
    return str(value).rjust(width)


class Examples(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="board-")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def test_lcd_counter_counts_on_line_two(self):
        base = build(self.work, "lcd_counter")
        # each pass takes 500 ms and the LCD writes: the fourth count is shown before 2.3 s
        out, _ = board(base, "at 1.6s mark\nend 2.3s\n")
        self.assertIn("lcd 2x16 E=RB4 RS=RB5 D=RB0,RB1,RB2,RB3", out)
        # a word shows five places; the count goes up every 500 ms from 0 at the start
        for title, count in (("mark", 3), ("end", 4)):
            section = report(out, title)
            self.assertEqual(lcd(section, 1), "Hello, world!")
            self.assertEqual(lcd(section, 2), "Count:" + number_field(count, 5))
            self.assertNotIn("warning", section)

    def test_lcd_counter_on_a_five_times_faster_crystal_is_too_early(self):
        base = build(self.work, "lcd_counter")
        path = base + "-fast.board"
        with open(path, "w") as f:
            f.write("xtal 20\nlcd 2x16 E=RB4 RS=RB5 D=RB0,RB1,RB2,RB3\n")
        # its 5 ms waits last 1 ms: the start-up commands come before the module's 15 ms are up,
        # so it stays in 8-bit mode with the display off, as a real one would
        out, _ = board(base, "end 100ms\n", ["--board", path])
        section = report(out)
        self.assertRegex(section, r"(?m)^warning: lcd: [\d.]+ ms: command 30h lost")
        self.assertEqual((lcd(section, 1), lcd(section, 2)), ("", ""))

    def test_serial_lcd_module_through_its_shift_register(self):
        # the serial module test program of tests/sim, with the text its comments expect there
        shutil.copy(os.path.join(HERE, "..", "sim", "lcd_serial_16f877a.bas"), os.path.join(self.work, "lcd_serial.source"))
        base = test_simulator.build(self.work, os.path.join(self.work, "lcd_serial.source"), "lcd_serial")
        out, _ = board(base, "end 1.5s\n")
        self.assertIn("lcd 2x16 E=RC2 CLK=RC0 DAT=RC1", out)
        section = report(out)
        self.assertEqual(lcd(section, 1), "Serial module, 8")
        self.assertEqual(lcd(section, 2), "-bit bus 42 \x02")
        self.assertNotIn("warning", section)

    def test_keypad_keys_appear_once_each(self):
        base = build(self.work, "keypad")
        # "1" is row RB7 column RB1, "A" row RB5 column RB2, "F" row RB4 column RB3; the 9 is
        # held for half a second and must still count once
        out, _ = board(base, "at 100ms key 1 for 50ms\nat 300ms key A for 50ms\n"
                             "at 500ms key F for 50ms\nat 700ms key 9 for 500ms\nend 1.4s\n")
        section = report(out)
        self.assertEqual(lcd(section, 1), "Keys:")
        self.assertEqual(lcd(section, 2), "1AF9")
        self.assertEqual(var(section, "COLUMN"), 5)

    def test_serial_echo_answers_each_key(self):
        base = build(self.work, "serial_echo")
        out, _ = board(base, 'at 50ms serial "A"\nat 100ms mark one\nat 120ms serial "z"\nend 200ms\n')
        self.assertIn("terminal TX=RB0 RX=RB3 9600", out)
        self.assertEqual(terminal(report(out, "mark one"), "RB0"), "ready\r\nA count:" + number_field(1, 10) + "\r\n")
        self.assertEqual(terminal(report(out), "RB0"),
                         "ready\r\nA count:" + number_field(1, 10) + "\r\nz count:" + number_field(2, 10) + "\r\n")

    def test_tone_dialer_level_follows_the_knob(self):
        base = build(self.work, "tone_dialer")
        # ADINP left-justified: the high byte of the 10-bit result, volts / 5 * 1023 / 4
        for volts in (1.5, 4.0, 0.3):
            with self.subTest(volts=volts):
                out, _ = board(base, f"at 0 knob RA0 {volts}V\nend 450ms\n")
                section = report(out)
                self.assertEqual(var(section, "LEVEL"), int(volts / 5 * 1023) >> 2)
        # the dialled digits 0-1-2-3: rows 941, 697, 697, 697 Hz; columns 1336, 1209, 1336, 1477 Hz
        tones = re.findall(r"^tone (RB\d) ([\d.]+) Hz for ([\d.]+) ms", section, re.MULTILINE)
        rows = [float(f) for p, f, _ in tones if p == "RB0"]
        cols = [float(f) for p, f, _ in tones if p == "RB1"]
        for heard, want in zip(rows + cols, [941, 697, 697, 697, 1336, 1209, 1336, 1477]):
            self.assertAlmostEqual(heard, want, delta=want * 0.015)
        self.assertEqual((len(rows), len(cols)), (4, 4))
        for _, _, ms in tones:
            self.assertAlmostEqual(float(ms), 50, delta=2)

    def test_i2c_eeprom_holds_hi_and_lights_the_led(self):
        base = build(self.work, "i2c_eeprom")
        out, _ = board(base, "end 50ms\n")
        section = report(out)
        self.assertRegex(section, r"(?m)^eeprom 00: 48 69( FF){14}$")
        self.assertTrue(led_times(section, "RB2")[0])
        self.assertEqual((var(section, "FIRST"), var(section, "SECOND"), var(section, "FAILED")), (0x48, 0x69, 0))

    def test_i2c_eeprom_missing_leaves_the_led_dark(self):
        base = build(self.work, "i2c_eeprom")
        with open(base + ".board", "w") as f:
            f.write("led RB2\nbutton RB0\nbutton RB1\n")  # pull-ups only: nobody acknowledges
        try:
            out, _ = board(base, "end 50ms\n")
        finally:
            os.remove(base + ".board")
        section = report(out)
        self.assertFalse(led_times(section, "RB2")[0])
        self.assertEqual(var(section, "FAILED"), 8)

    def test_factorials_on_lcd_and_terminal(self):
        base = build(self.work, "factorials")
        out, _ = board(base, "at 2.5s mark\nend 3.5s\n")
        facts = [1, 2, 6, 24]
        section = report(out)
        # byte NUM in three places, the double word in ten; PRINT uses ten-character fields
        self.assertEqual(lcd(section, 1), number_field(4, 3) + "!")
        self.assertEqual(lcd(section, 2), number_field(24, 10))
        text = "".join(f"{number_field(n, 10)}! = {number_field(f, 10)}\r\n" for n, f in zip(range(1, 5), facts))
        self.assertEqual(terminal(section, "RC6"), text)

    def test_blink_toggles_every_half_second(self):
        base = build(self.work, "blink")
        out, _ = board(base, "end 2.2s\n")
        _, changes = led_times(report(out), "RB0")
        self.assertEqual([lvl for lvl, _ in changes], [True, False, True, False, True])
        for (_, a), (_, b) in zip(changes, changes[1:]):
            self.assertAlmostEqual(b - a, 500, delta=5)

    def test_running_light_stands_while_the_button_is_held(self):
        base = build(self.work, "running_light")
        # steps every 200 ms: GP0 at 0, GP1 at 200, GP2 at 400, GP4 at 600; held from 700 ms,
        # the light stays on GP4 until the first check after the release at 1300 ms (1400 ms)
        out, _ = board(base, "at 700ms press RB3\nat 1300ms release RB3\nend 1.5s\n")
        section = report(out)
        on0, c0 = led_times(section, "RB0")
        _, c1 = led_times(section, "RB1")
        _, c2 = led_times(section, "RB2")
        _, c4 = led_times(section, "RB4")
        self.assertAlmostEqual(c1[0][1], 200, delta=2)
        self.assertAlmostEqual(c2[0][1], 400, delta=2)
        self.assertAlmostEqual(c4[0][1], 600, delta=2)
        self.assertAlmostEqual(c4[1][1], 1400, delta=7)
        self.assertTrue(on0)
        self.assertAlmostEqual(c0[-1][1], 1400, delta=7)

    def test_int_counter_shows_the_edges(self):
        base = build(self.work, "int_counter")
        presses = "".join(f"at {10 * k}ms press RB0 for 1ms\n" for k in range(1, 6))
        out, _ = board(base, presses + "end 70ms\n")
        section = report(out)
        self.assertEqual(var(section, "COUNT"), 5)
        lit = [led_times(section, p)[0] for p in ("RB4", "RB5", "RB6", "RB7")]
        self.assertEqual(lit, [True, False, True, False])

    def test_a_bouncing_button_gives_the_counter_more_edges(self):
        # the same five presses through a contact that bounces for 2 ms: each press and release
        # closes and opens it a few times more, and the interrupt counts every rising edge
        base = build(self.work, "int_counter")
        wiring = base + "-bounce.board"
        with open(wiring, "w") as f:
            f.write("xtal 4\nbutton RB0 BOUNCE 2ms\n")
        presses = "".join(f"at {30 * k}ms press RB0 for 10ms\n" for k in range(1, 6))
        out, _ = board(base, presses + "end 200ms\n", extra=("--board", wiring))
        self.assertGreaterEqual(var(report(out), "COUNT"), 10)

    def test_eeprom_counter_shows_one_after_the_first_start(self):
        base = build(self.work, "eeprom_counter")
        out, _ = board(base, "end 20ms\n")
        section = report(out)
        self.assertEqual([led_times(section, f"RB{b}")[0] for b in range(8)], [True] + [False] * 7)

    def test_pulse_tone_measures_beeps_and_echoes(self):
        base = build(self.work, "pulse_tone")
        out, _ = board(base, "at 10ms press RB0 for 700us\nend 200ms\n")
        section = report(out)
        self.assertAlmostEqual(var(section, "WIDTH"), 700, delta=10)
        m = re.search(r"^tone RB1 ([\d.]+) Hz for ([\d.]+) ms", section, re.MULTILINE)
        self.assertAlmostEqual(float(m.group(1)), 1000, delta=10)
        self.assertAlmostEqual(float(m.group(2)), 100, delta=2)
        _, echo = led_times(section, "RB2")
        self.assertAlmostEqual((echo[1][1] - echo[0][1]) * 1000, 700, delta=20)

    def test_selfprog_loader_counts_until_the_button(self):
        base = build(self.work, "selfprog_loader")
        out, _ = board(base, "at 450ms press RB0\nend 700ms\n")
        section = report(out)
        self.assertIn("xtal 20", out)
        # 1 at the start and one more every 100 ms; the check after the count of 500 ms sees the
        # button and enters the loader, where the counting stops
        self.assertEqual(var(section, "COUNT"), 6)
        self.assertEqual(var(report(board(base, "end 650ms\n")[0]), "COUNT"), 7)


class Errors(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="board-err-")
        cls.base = build(cls.work, "blink")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def run_with_board(self, text, code, message):
        path = self.base + "-x.board"
        with open(path, "w") as f:
            f.write(text)
        _, err = board(self.base, "end 1ms\n", ["--board", path], expect_code=code)
        self.assertIn(message, err)

    def test_board_faults(self):
        for text, message in (("led RE7\n", "led on RE7, a pin"),
                              ("lcd 2x16 E=RB4 RS=RB5 D=RB0,RB1\n", "line 1: lcd needs D= four pins"),
                              ("xtal 4\nrelay RB1\n", "line 2: unknown part 'relay'")):
            with self.subTest(text=text):
                self.run_with_board(text, 8, message)

    def test_script_faults(self):
        _, err = board(self.base, "at 1ms key 5 down\n", expect_code=8)
        self.assertIn("the board has no keypad", err)
        _, err = board(self.base, "at soon mark\n", expect_code=8)
        self.assertIn("line 1:", err)

    def test_no_hex(self):
        _, err = board(os.path.join(self.work, "nothing"), "end 1ms\n", expect_code=3)
        self.assertIn("nothing.HEX not found", err)

    def test_part_gpsim_lacks(self):
        other = os.path.join(self.work, "other")
        for ext in (".HEX", ".LST"):
            shutil.copy(self.base + ext, other + ext)
        with open(self.base + ".SRC", encoding="cp1252") as f:
            src = f.read()
        with open(other + ".SRC", "w", encoding="cp1252") as f:
            f.write(re.sub(r"(?im)^(\s+DEVICE\s+)16F84", r"\g<1>16F54", src, count=1))
        _, err = board(other, "end 1ms\n", expect_code=7)
        self.assertIn("gpsim has no model of the 16F54", err)


def main():
    global BIN
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    args, rest = ap.parse_known_args()
    BIN = test_simulator.BIN = os.path.abspath(args.bin)
    for tool in ("Ky_DOD16", "Ve_DIVI0", "Za_ZUZ16", "Du_RAZ16"):
        if not os.path.exists(os.path.join(BIN, tool)):
            print(f"{tool} is not built: skipped")
            return 77
    prog = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2)
    return 0 if prog.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
