#!/usr/bin/env python3
"""The decoders and device models of the simulated runs, fed with hand-made pin timelines and
bus sequences (no gpsim)."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import models  # noqa: E402

BIT = 104.0  # 9600 baud at 4 MHz, in instruction cycles


def line_of(changes, idle=1):
    """A timeline from (cycle, level) steps, starting idle."""
    return [(0, idle)] + changes


class SerialTest(unittest.TestCase):
    def test_frames_round_trip(self):
        cases = [(b"Hi", None), (b"\x00\xff\x55\xaa\r\n", None), (b"AB", "even"), (b"\x01\x03\x80", "odd")]
        for data, parity in cases:
            with self.subTest(data=data, parity=parity):
                tl = line_of(models.serial_stimulus(data, BIT, 50, parity))
                got, worst, problems = models.decode_serial(tl, BIT, parity=parity)
                self.assertEqual(got, data)
                self.assertEqual(problems, [])
                self.assertLess(worst, 1.0)

    def test_parity_error_is_reported(self):
        tl = line_of(models.serial_stimulus(b"A", BIT, 50, "even"))
        got, _, problems = models.decode_serial(tl, BIT, parity="odd")
        self.assertEqual(got, b"A")
        self.assertEqual(problems, ["parity error in byte 1"])

    def test_wrong_baud_gives_other_bytes(self):
        tl = line_of(models.serial_stimulus(b"Hi", 2 * BIT, 50))
        got, _, _ = models.decode_serial(tl, BIT)
        self.assertNotEqual(got, b"Hi")

    def test_bit_time_error_is_measured(self):
        # bits of 107 cycles (2.9 % long) still decode; the error is measured on every run of
        # equal bits
        tl = line_of(models.serial_stimulus(b"Hi", 107, 50))
        got, worst, problems = models.decode_serial(tl, 104)
        self.assertEqual((got, problems), (b"Hi", []))
        self.assertAlmostEqual(worst, 300 / 104, places=3)

    def test_missing_stop_bit_is_a_framing_error(self):
        # "U" (55h) whose stop bit is held low
        steps = [(round(k * BIT), b) for k, b in enumerate([0, 1, 0, 1, 0, 1, 0, 1, 0, 0])]
        steps.append((round(10 * BIT + 200), 1))
        got, _, problems = models.decode_serial(line_of(steps), BIT)
        self.assertEqual(got[:1], b"U")
        self.assertIn("no stop bit after byte 1 (framing error)", problems)

    def test_window_takes_only_its_frames(self):
        first = models.serial_stimulus(b"A", BIT, 0)
        second = models.serial_stimulus(b"B", BIT, 5000)
        tl = line_of(first + second)
        self.assertEqual(models.decode_serial(tl, BIT, 4000)[0], b"B")
        self.assertEqual(models.decode_serial(tl, BIT, 0, 4000)[0], b"A")


class MeasureTest(unittest.TestCase):
    def test_pulses_periods_edges(self):
        # 30 high, 70 low, three periods, starting low
        tl = line_of([(100 * k + d, v) for k in range(3) for d, v in ((0, 1), (30, 0))], idle=0)
        self.assertEqual(models.pulses(tl, 1), [(0, 30), (100, 30), (200, 30)])
        self.assertEqual(models.pulses(tl, 0), [(30, 70), (130, 70)])
        self.assertEqual(models.periods(tl), [100, 100])
        self.assertEqual(len(models.edges(tl, 50, 230)), 3)
        self.assertEqual(len(models.edges(tl, 50, 231)), 4)


def lcd_init_4bit(lcd, t=16000, wait_after_clear=1600):
    """The 4-bit initialisation by instruction at 1 us a cycle; returns the time after it."""
    for nibble, wait in ((0x30, 4200), (0x30, 150), (0x30, 50), (0x20, 50)):
        lcd.strobe(t, 0, nibble)
        t += wait
    for byte, wait in ((0x28, 50), (0x0C, 50), (0x01, wait_after_clear), (0x06, 50)):
        t = lcd_byte(lcd, t, 0, byte, wait)
    return t


def lcd_byte(lcd, t, rs, byte, wait=50):
    lcd.strobe(t, rs, byte & 0xF0)
    lcd.strobe(t + 2, rs, (byte << 4) & 0xF0)
    return t + 2 + wait


def lcd_text(lcd, t, text):
    for c in text.encode():
        t = lcd_byte(lcd, t, 1, c)
    return t


class LcdTest(unittest.TestCase):
    def test_init_and_text_on_four_lines(self):
        lcd = models.Lcd(4, 20)
        t = lcd_init_4bit(lcd)
        for line, address in ((1, 0x80), (2, 0xC0), (3, 0x94), (4, 0xD4)):
            t = lcd_byte(lcd, t, 0, address)
            t = lcd_text(lcd, t, f"L{line}")
        self.assertEqual(lcd.problems, [])
        for line in range(1, 5):
            self.assertEqual(lcd.line_text(line), f"L{line}".ljust(20))

    def test_one_line_display_runs_on(self):
        lcd = models.Lcd(1, 8)
        t = lcd_text(lcd, lcd_init_4bit(lcd), "ABCDEFGHIJ")
        self.assertEqual(lcd.line_text(1), "ABCDEFGH")

    def test_instruction_set(self):
        # (commands and texts after the initialisation, line 1 as shown)
        cases = [
            ("home then overwrite", [("t", "abc"), (0x02, 1600), ("t", "X")], "Xbc"),
            ("clear", [("t", "abc"), (0x01, 1600), ("t", "Z")], "Z"),
            ("decrementing entry", [(0x85, 50), (0x04, 50), ("t", "abc")], "   cba"),
            ("cursor left", [("t", "ab"), (0x10, 50), ("t", "X")], "aX"),
            ("cursor right", [("t", "ab"), (0x14, 50), ("t", "X")], "ab X"),
            ("display shifts left", [("t", "abc"), (0x18, 50)], "bc"),
            ("display shifts right", [("t", "abc"), (0x1C, 50)], " abc"),
            ("entry with display shift", [(0x07, 50), ("t", "ab")], "\x20" * 14),
            ("display on/off keeps the text", [("t", "ab"), (0x08, 50), (0x0C, 50)], "ab"),
            ("cursor on/off keeps the entry mode", [("t", "a"), (0x0E, 50), (0x0C, 50), ("t", "bc")], "abc"),
        ]
        for name, steps, want in cases:
            with self.subTest(name):
                lcd = models.Lcd(2, 16)
                t = lcd_init_4bit(lcd)
                for what, arg in steps:
                    t = lcd_text(lcd, t, arg) if what == "t" else lcd_byte(lcd, t, 0, what, arg)
                self.assertEqual(lcd.problems, [])
                self.assertEqual(lcd.line_text(1), want.ljust(16))

    def test_address_runs_from_line_one_into_line_two(self):
        lcd = models.Lcd(2, 16)
        t = lcd_init_4bit(lcd)
        t = lcd_byte(lcd, t, 0, 0x80 + 0x26)
        t = lcd_text(lcd, t, "abc")
        self.assertEqual(lcd.line_text(2), "c".ljust(16))
        t = lcd_byte(lcd, t, 0, 0xC0 + 0x27)
        t = lcd_text(lcd, t, "xy")
        self.assertEqual(lcd.line_text(1), "y".ljust(16))

    def test_display_shift_wraps_within_a_line(self):
        # on two lines each line holds 40 characters: shifted right, line 2 shows its own 40th
        lcd = models.Lcd(2, 16)
        t = lcd_init_4bit(lcd)
        t = lcd_byte(lcd, t, 0, 0xC0 + 39)
        t = lcd_text(lcd, t, "Z")
        t = lcd_byte(lcd, t, 0, 0x1C)
        self.assertEqual(lcd.line_text(2), "Z".ljust(16))
        self.assertEqual(lcd.line_text(1), " " * 16)

    def test_cgram_characters(self):
        lcd = models.Lcd(2, 16)
        t = lcd_init_4bit(lcd)
        t = lcd_byte(lcd, t, 0, 0x40)
        for row in (0x0E, 0x11, 0x0E):
            t = lcd_byte(lcd, t, 1, row)
        t = lcd_byte(lcd, t, 0, 0x80)
        t = lcd_byte(lcd, t, 1, 0)
        self.assertEqual(lcd.cgram[:3], [0x0E, 0x11, 0x0E])
        self.assertEqual(lcd.line_text(1), "\x00".ljust(16))

    def test_eight_bit_bus(self):
        lcd = models.Lcd(2, 16)
        t = 16000
        for byte, wait in ((0x30, 4200), (0x30, 150), (0x30, 50), (0x38, 50), (0x0C, 50), (0x01, 1600),
                           (0x06, 50)):
            lcd.strobe(t, 0, byte, four_bit_bus=False)
            t += wait
        for c in b"8b":
            lcd.strobe(t, 1, c, four_bit_bus=False)
            t += 50
        self.assertEqual(lcd.problems, [])
        self.assertEqual(lcd.line_text(1), "8b".ljust(16))

    def test_too_soon_is_reported(self):
        cases = [("before power-on time", 10000, 1600, "command 30h at 10000 us"),
                 ("right after clear", 16000, 50, "command 06h at")]
        for name, start, after_clear, message in cases:
            with self.subTest(name):
                lcd = models.Lcd(2, 16)
                lcd_init_4bit(lcd, start, after_clear)
                self.assertTrue(lcd.problems)
                self.assertIn(message, lcd.problems[0])

    def test_read_strobes_write_nothing(self):
        lcd = models.Lcd(2, 16)
        t = lcd_init_4bit(lcd)
        lcd.strobe(t, 1, 0x40, rw=1)
        lcd.strobe(t + 2, 1, 0x10, rw=1)
        self.assertEqual(lcd.line_text(1), " " * 16)
        self.assertEqual(lcd.writes, 0)


class Master:
    """A bit-banged I2C master on the wired-AND bus of the model, 10 cycles (10 us) a change."""

    def __init__(self, eeprom):
        self.e, self.cycle, self.scl, self.sda, self.drive = eeprom, 0, 1, 1, None

    def bus(self):
        return 0 if self.drive == 0 else self.sda

    def set(self, scl, sda):
        self.cycle += 10
        self.scl, self.sda = scl, sda
        for _ in range(4):
            before = self.bus()
            self.drive = self.e.change(self.cycle, scl, before)
            if self.bus() == before:
                break

    def start(self):
        self.set(1, 1)
        self.set(1, 0)
        self.set(0, 0)

    def stop(self):
        self.set(0, 0)
        self.set(1, 0)
        self.set(1, 1)

    def write(self, byte):
        for k in range(7, -1, -1):
            bit = (byte >> k) & 1
            self.set(0, bit)
            self.set(1, bit)
            self.set(0, bit)
        self.set(0, 1)
        self.set(1, 1)
        ack = self.bus() == 0
        self.set(0, 1)
        return ack

    def read(self, ack):
        byte = 0
        self.set(0, 1)
        for _ in range(8):
            self.set(1, 1)
            byte = (byte << 1) | self.bus()
            self.set(0, 1)
        self.set(0, 0 if ack else 1)
        self.set(1, 0 if ack else 1)
        self.set(0, 0 if ack else 1)
        self.set(0, 1)
        return byte

    def wait_us(self, us):
        self.cycle += us


class I2cTest(unittest.TestCase):
    def setUp(self):
        self.e = models.I2cEeprom(0xA0)
        self.m = Master(self.e)

    def write(self, address, data):
        m = self.m
        m.start()
        acks = [m.write(0xA0), m.write(address)] + [m.write(b) for b in data]
        m.stop()
        return acks

    def random_read(self, address, count, device=0xA0):
        m = self.m
        m.start()
        acks = [m.write(device), m.write(address)]
        m.start()
        acks.append(m.write(device | 1))
        data = [m.read(k < count - 1) for k in range(count)]
        m.stop()
        return acks, data

    def test_scl_phases_run_from_edge_to_edge(self):
        # (cycle, SCL) as fed, SDA staying high -> (level, first cycle, cycles) of each phase
        cases = [
            ([(5, 0), (12, 1), (30, 0), (31, 1)], [(0, 5, 7), (1, 12, 18), (0, 30, 1)]),
            ([(5, 0), (8, 0), (12, 1), (20, 1)], [(0, 5, 7)]),
            ([(3, 1), (9, 1)], []),
        ]
        for changes, phases in cases:
            e = models.I2cEeprom(0xA0)
            for cycle, scl in changes:
                e.change(cycle, scl, 1)
            self.assertEqual(e.scl_phases, phases, changes)

    def test_byte_write_then_random_read(self):
        self.assertEqual(self.write(0x10, [0x48]), [True] * 3)
        self.assertEqual(self.e.mem[0x10], 0x48)
        self.m.wait_us(5000)
        acks, data = self.random_read(0x10, 1)
        self.assertEqual((acks, data), ([True] * 3, [0x48]))
        self.assertEqual(self.e.transfers[0][:3], ["W", 0xA0, [0x10, 0x48]])
        self.assertEqual(self.e.transfers[-1][:3], ["R", 0xA1, [0x48]])
        self.assertEqual(self.e.conditions, "SPSSP")

    def test_sequential_read_and_page_write(self):
        self.write(0x06, [1, 2, 3, 4])
        # a page holds 8 bytes: the write wraps from 07h to 00h
        self.assertEqual(self.e.mem[0:8], [3, 4, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2])
        self.m.wait_us(5000)
        _, data = self.random_read(0x06, 4)
        # a read runs on across the page
        self.assertEqual(data, [1, 2, 0xFF, 0xFF])

    def test_wrong_address_is_not_acknowledged(self):
        self.e.mem[0] = 0x55
        acks, data = self.random_read(0, 1, device=0xA2)
        self.assertEqual(acks, [False, False, False])
        self.assertEqual(data, [0xFF])
        self.assertFalse(self.e.transfers[0][3])

    def test_busy_during_write_cycle(self):
        self.write(0, [0x11])
        self.m.start()
        self.assertFalse(self.m.write(0xA0), "acknowledged during the write cycle")
        self.m.stop()
        self.m.wait_us(5000)
        self.m.start()
        self.assertTrue(self.m.write(0xA0), "no acknowledge after the write cycle")
        self.m.stop()

    def test_stop_on_idle_bus_does_not_restart_the_write_cycle(self):
        self.write(0, [0x11])
        self.m.wait_us(4000)
        self.m.stop()
        self.m.wait_us(1000)
        self.m.start()
        self.assertTrue(self.m.write(0xA0), "a lone stop restarted the write cycle")
        self.m.stop()


class Ps2Test(unittest.TestCase):
    """The device's side of the link, bit by bit, against the host model."""

    def device_sends(self, host, bits):
        for b in bits:
            host.change(1, b)      # data set while the clock is high
            host.change(0, b)      # the host reads it at the falling edge
            host.change(1, b)

    def frame(self, byte, parity=None, stop=1):
        bits = [(byte >> k) & 1 for k in range(8)]
        return [0] + bits + [1 - sum(bits) % 2 if parity is None else parity, stop]

    def test_device_frames_are_decoded(self):
        host = models.Ps2Host()
        host.change(0, 1)          # a clock pulse with data high is no start bit
        host.change(1, 1)
        self.device_sends(host, self.frame(0x1C) + self.frame(0xF0))
        self.assertEqual((host.received, host.problems), ([0x1C, 0xF0], []))

    def test_parity_and_stop_errors(self):
        host = models.Ps2Host()
        self.device_sends(host, self.frame(0x1C, parity=1) + self.frame(0x32, stop=0))
        self.assertEqual(host.problems, ["frame 1Ch has a parity error", "frame 32h has no stop bit"])

    def test_host_sends_after_its_request_and_sees_the_acknowledge(self):
        host = models.Ps2Host(send=[0xED])
        host.change(0, 1)          # request: clock low, data low, clock released
        host.change(0, 0)
        self.assertIsNone(host.drive)
        host.change(1, 0)
        levels = []
        for _ in range(10):        # the device's clock: data bits, parity, stop
            host.change(0, 0 if host.drive == 0 else 1)
            levels.append(0 if host.drive == 0 else 1)
            host.change(1, levels[-1])
        self.assertEqual(levels, [1, 0, 1, 1, 0, 1, 1, 1, 1, 1])  # EDh LSB first, parity 1, stop
        host.change(1, 0)          # the device's acknowledge
        host.change(0, 0)
        self.assertEqual((host.acks, host.problems, host.drive), (1, [], None))
        host.change(1, 0)          # the end of the acknowledge is no new request
        self.assertIsNone(host.drive)


if __name__ == "__main__":
    unittest.main()
