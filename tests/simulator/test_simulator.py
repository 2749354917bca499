#!/usr/bin/env python3
"""NAME.cod as gpsim and gputils' gpvc read it, gpsim's window on the BASIC source, and Du_RAZ16
around gpsim.

BASIC programs go through the real chain (Ky_DOD16, Ve_DIVI0, Za_ZUZ16 from the program folder);
gpsim runs headless on the COD file alone: it must stop at a label given by name and read the
BASIC variables by name. Exit status 77 (skipped) when gpsim or the tools are missing.
"""
import argparse
import os
import re
import resource
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import textwrap
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
PROGRAMS = os.path.join(HERE, "programs")
BIN = None


def build(work, source_path, name=None):
    """Copies a BASIC program into `work` and runs the chain; returns the base path."""
    name = name or os.path.splitext(os.path.basename(source_path))[0]
    shutil.copy(source_path, os.path.join(work, name + ".bas"))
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


def sum_program(work, device):
    """programs/sum.bas for `device`, as NAME.bas in `work`: DONE is on its line 11."""
    with open(os.path.join(PROGRAMS, "sum.bas"), encoding="cp1252") as f:
        text = f.read().replace("DEVICE = 16F84", "DEVICE = " + device)
    path = os.path.join(work, "sum_" + device.lower() + ".source")
    with open(path, "w", encoding="cp1252") as f:
        f.write(text)
    return path


def gpsim(cod_path, commands):
    """gpsim headless on the COD file alone (no processor or HEX given); its output."""
    work = os.path.dirname(cod_path)
    script = os.path.join(work, "check.stc")
    with open(script, "w") as f:
        f.write("\n".join(commands + ["quit"]) + "\n")
    out = subprocess.run(["gpsim", "-i", "-c", script, os.path.basename(cod_path)],
                         cwd=work, capture_output=True, text=True, errors="replace", timeout=120,
                         stdin=subprocess.DEVNULL)
    return out.stdout


def value_of(output, name):
    """`NAME = 0x37` as gpsim prints a register symbol."""
    m = re.search(rf"^(?:\*\*gpsim> )*{name} = 0x([0-9a-fA-F]+)$", output, re.MULTILINE)
    if not m:
        raise AssertionError(f"gpsim printed no value for {name}:\n{output[-1500:]}")
    return int(m.group(1), 16)


def break_address(output):
    """The address of the breakpoint hit: 'Execution at line_0034(0x34)'."""
    m = re.search(r"Execution at \S*\((0x[0-9a-fA-F]+)\)", output)
    if not m:
        raise AssertionError(f"no breakpoint was hit:\n{output[-1500:]}")
    return int(m.group(1), 16)


def paged_program(statements):
    """A 16F877A program longer than the first 2K-word page: the sum and its label land above it."""
    lines = ["' generated: a long run of word additions pushes the rest past the first page",
             "DEFINE DEVICE = 16F877A, WDT_OFF", "DEFINE ACC = AUTO AS WORD", "DEFINE TOTAL = AUTO",
             "DEFINE COUNT = AUTO", "LET ACC = 0"]
    lines += ["LET ACC = ACC + 3"] * statements
    lines += ["FAR: LET TOTAL = 0", "FOR COUNT = 1 TO 10", "LET TOTAL = TOTAL + COUNT", "NEXT COUNT",
              "DONE: GOTO DONE"]
    return "\r\n".join(lines) + "\r\n"


def first_statement_line(bas_path):
    """The line number of the first line that runs: not blank, not a comment, not a DEFINE."""
    with open(bas_path, encoding="cp1252") as f:
        for number, line in enumerate(f, 1):
            text = line.strip().upper()
            if text and not text.startswith("'") and not text.startswith("DEFINE"):
                return number
    raise AssertionError(f"{bas_path} has no statement")


def source_view(cod, *args):
    """What gpsim's source window reads for the program counter, at the start and after one step
    of its view, with ky-gpsim-hll.so loaded as `args` say: {"start": (mode, file, line), ...}."""
    out = subprocess.run([os.path.join(BIN, "gpsim_hll_probe"), cod] + list(args), cwd=os.path.dirname(cod),
                         capture_output=True, text=True, timeout=30, stdin=subprocess.DEVNULL)
    if out.returncode != 0:
        raise AssertionError(f"gpsim_hll_probe failed: {out.stderr[-1500:]}")
    return {w[0]: (w[1], w[2], int(w[3])) for w in (line.split() for line in out.stdout.splitlines())}


class CodInGpsim(unittest.TestCase):
    """gpsim loads the COD of compiled BASIC programs and knows their labels and variables."""

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="ky-cod-")

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def test_breaks_at_a_label_reads_variables_by_name_and_lists_the_source(self):
        for device in ("16F84", "12F508"):
            with self.subTest(device=device):
                processor = "p" + device.lower()
                base = build(self.work, sum_program(self.work, device))
                out = gpsim(base + ".cod", ["status = 0x18", "break e DONE", "run", "TOTAL", "COUNT", "BIG", "list"])
                self.assertIn(f"{processor} Execution at", out, "the processor comes from the COD file")
                self.assertEqual(break_address(out), self.label_address(base, "DONE"))
                self.assertEqual(value_of(out, "TOTAL"), 55)
                self.assertEqual(value_of(out, "COUNT"), 11)
                self.assertEqual(value_of(out, "BIG"), 1000 & 0xFF, "a word is named at its low byte")
                listing = out[out.index("listing"):]
                self.assertRegex(listing, r"==>\s+goto\s+DONE", "the marker stands at the line of the PC")
                name = os.path.basename(base)
                self.assertIn(f";#CSRC {name}.bas 11", listing, "the BASIC line the instruction came from")

    def test_an_18_series_cod_counts_bytes(self):
        # Labels and line records are byte addresses there; DONE names an A/D bit, so FIN stops.
        for device in ("18F452", "18F4520"):
            with self.subTest(device=device):
                with open(sum_program(self.work, device), encoding="cp1252") as f:
                    text = f.read().replace("DONE: GOTO DONE", "FIN: GOTO FIN")
                path = os.path.join(self.work, "sum18.source")
                with open(path, "w", encoding="cp1252") as f:
                    f.write(text)
                base = build(self.work, path, "sum_" + device.lower())
                out = gpsim(base + ".cod", ["break e FIN", "run", "TOTAL", "COUNT", "BIG", "list"])
                self.assertIn(f"p{device.lower()} Execution at", out)
                self.assertEqual(break_address(out), self.label_address(base, "FIN"))
                self.assertEqual(value_of(out, "TOTAL"), 55)
                self.assertEqual(value_of(out, "COUNT"), 11)
                self.assertEqual(value_of(out, "BIG"), 1000 & 0xFF)
                listing = out[out.index("listing"):]
                self.assertRegex(listing, r"==>\s+goto\s+FIN")
                self.assertIn(f";#CSRC {os.path.basename(base)}.bas 11", listing)

    def test_code_above_the_first_page_of_a_16f877a(self):
        with open(os.path.join(self.work, "paged.bas"), "w", newline="") as f:
            f.write(paged_program(400))
        base = build(self.work, os.path.join(self.work, "paged.bas"), "far")
        far = self.label_address(base, "FAR")
        self.assertGreater(far, 0x800, "the test needs FAR on the second page")
        out = gpsim(base + ".cod", ["break e FAR", "run", "ACC", "break e DONE", "run", "TOTAL"])
        self.assertEqual(break_address(out), far)
        self.assertEqual(value_of(out, "ACC"), (400 * 3) & 0xFF)
        self.assertEqual(value_of(out, "TOTAL"), 55)
        out = gpsim(base + ".cod", ["break e FAR", "run", "list"])
        self.assertIn(";#CSRC far.bas 407", out[out.index("listing"):])

    def test_a_variable_in_bank_1_of_a_12_bit_part_is_named_at_its_register(self):
        # The compiler numbers it bank * 128 + offset; gpsim knows register 32h, not B2h.
        with open(os.path.join(self.work, "banked.source"), "w", newline="") as f:
            f.write("DEFINE DEVICE = 12F509, WDT_OFF\r\nDEFINE V1 = 50\r\nDEFINE V0 = 12\r\n"
                    "LET V1 = 7\r\nLET V0 = 3\r\nDONE: GOTO DONE\r\n")
        base = build(self.work, os.path.join(self.work, "banked.source"), "banked")
        out = gpsim(base + ".cod", ["break e DONE", "run", "V1", "V0"])
        self.assertEqual(value_of(out, "V1"), 7)
        self.assertEqual(value_of(out, "V0"), 3)

    def test_gpvc_of_gputils_reads_the_same_file(self):
        base = build(self.work, sum_program(self.work, "16F84"))
        out = subprocess.run(["gpvc", "-a", base + ".cod"], capture_output=True, text=True, errors="replace",
                             timeout=60).stdout
        self.assertRegex(out, r"Processor:\s+16f84")
        self.assertRegex(out, r"TOTAL = c, type = c_short")
        self.assertRegex(out, rf"DONE = {self.label_address(base, 'DONE'):x}, type = address")
        self.assertIn("sum_16f84.src.asm", out[out.index("Source File Information"):])
        # Every program word of the HEX file has its line record.
        records = re.findall(r"^\s+\d+\s+(\d+)\s+([0-9A-Fa-f]{6})\s+80 ", out, re.MULTILINE)
        self.assertEqual({int(a, 16) for _, a in records}, self.program_words(base))

    def test_a_failed_assembly_leaves_no_cod_behind(self):
        base = build(self.work, sum_program(self.work, "16F84"))
        self.assertTrue(os.path.exists(base + ".cod") and os.path.exists(base + ".src.asm"))
        with open(base + ".SRC", "rb") as f:
            text = f.read()
        with open(base + ".SRC", "wb") as f:
            f.write(b"          bogus     1\r\n" + text)
        subprocess.run([os.path.join(BIN, "Za_ZUZ16"), base], cwd=BIN, capture_output=True, timeout=60)
        self.assertFalse(os.path.exists(base + ".cod"), "gpsim would run the older program")
        self.assertFalse(os.path.exists(base + ".src.asm"))

    @staticmethod
    def label_address(base, label):
        with open(base + ".LST", encoding="cp1252") as f:
            for line in f:
                m = re.match(rf"{label}\s+L ([0-9A-F]{{4}})", line)
                if m:
                    return int(m.group(1), 16)
        raise AssertionError(f"{label} not in the listing")

    @staticmethod
    def program_words(base):
        """Word addresses of program memory in NAME.HEX (ID, configuration and EEPROM left out)."""
        words = set()
        with open(base + ".HEX") as f:
            for line in f:
                count, address, kind = int(line[1:3], 16), int(line[3:7], 16), line[7:9]
                if kind == "00" and address < 0x4000:
                    words.update(range(address // 2, (address + count) // 2))
        return words


class BasicView(unittest.TestCase):
    """gpsim's source window shows and steps the file its program-memory view gives for the
    program counter; ky-gpsim-hll.so turns that view to the BASIC source."""

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="ky hll ")
        self.library = os.path.join(BIN, "ky-gpsim-hll.so")

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def test_the_view_follows_the_basic_source_once_the_library_is_loaded(self):
        source = sum_program(self.work, "16F84")
        base = build(self.work, source, "sum")
        statement = first_statement_line(source)
        # Without the library gpsim starts on the assembler text and steps one instruction.
        plain = source_view(base + ".cod")
        self.assertEqual(plain["start"][:2], ("asm", "sum.src.asm"))
        self.assertEqual(plain["step"][:2], ("asm", "sum.src.asm"))
        # Loaded after the program (the startup script) or before it (a program loaded later).
        for order in ([], ["--module-first"]):
            with self.subTest(order=order):
                seen = source_view(base + ".cod", "--module", self.library, *order)
                self.assertEqual(seen["start"][:2], ("hll", "sum.bas"))
                self.assertEqual(seen["step"], ("hll", "sum.bas", statement),
                                 "one step runs the start-up code to the first BASIC statement")

    def test_an_assembler_program_keeps_the_assembler_view(self):
        # In the high-level view gpsim would find no line to stop at and step for ever.
        with open(os.path.join(self.work, "plain.asm"), "w") as f:
            f.write(textwrap.dedent("""\
                        processor 16f84
                        org 0
                start   nop
                        goto start
                        end
                """))
        out = subprocess.run(["gpasm", "plain.asm"], cwd=self.work, capture_output=True, text=True, timeout=60)
        self.assertEqual(out.returncode, 0, out.stdout + out.stderr)
        seen = source_view(os.path.join(self.work, "plain.cod"), "--module", self.library)
        self.assertEqual(seen["step"][:2], ("asm", "plain.asm"))


class DuRaz16(unittest.TestCase):
    """The simulator front: its console run, its failures and how it starts gpsim's window."""

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="ky du raz ")  # a blank in the folder name
        self.du = os.path.join(BIN, "Du_RAZ16")

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def run_du(self, args, env=None):
        return subprocess.run([self.du] + args, capture_output=True, text=True, timeout=300, env=env,
                              stdin=subprocess.DEVNULL)

    def test_console_prints_the_variables_after_the_cycles(self):
        base = build(self.work, sum_program(self.work, "16F84"))
        out = self.run_du(["--console", base, "20000"])
        self.assertEqual(out.returncode, 0, out.stderr)
        self.assertEqual(out.stdout.splitlines()[1:], ["TOTAL = 55", "COUNT = 11", "BIG = 1000"])
        # Too few cycles to reach the end: the loop is still running.
        early = self.run_du(["--console", base, "30"])
        self.assertNotIn("TOTAL = 55", early.stdout)

    def test_missing_cod_or_gpsim_is_said_and_fails(self):
        out = self.run_du(["--gpsim", os.path.join(self.work, "nothing")])
        self.assertNotEqual(out.returncode, 0)
        self.assertIn("nothing.cod not found", out.stderr)
        base = build(self.work, sum_program(self.work, "16F84"))
        empty = os.path.join(self.work, "empty")
        os.mkdir(empty)
        out = self.run_du(["--gpsim", base], env=dict(os.environ, PATH=empty))
        self.assertNotEqual(out.returncode, 0)
        self.assertIn("gpsim not found", out.stderr)

    def test_help_and_version_answer_like_the_other_programs(self):
        for option, start in (("--help", "usage: Du_RAZ16"), ("--version", "Du_RAZ16 (Ky suite) ")):
            out = self.run_du([option])
            self.assertEqual(out.returncode, 0, out.stderr)
            self.assertTrue(out.stdout.startswith(start), out.stdout)
            self.assertNotIn(".cod", out.stderr)

    def test_an_empty_cod_is_an_error(self):
        base = build(self.work, sum_program(self.work, "16F84"))
        open(base + ".cod", "w").close()
        for args in (["--gpsim", base], ["--console", base, "20000"]):
            out = self.run_du(args)
            self.assertEqual(out.returncode, 3, out.stdout + out.stderr)
            self.assertIn("sum_16f84.cod is empty or unreadable", out.stderr)

    def test_a_run_that_stops_early_is_said_and_fails(self):
        """gpsim stops at 1234 cycles (a watchdog reset with a break): the values are not those
        of the cycles asked for."""
        base = build(self.work, sum_program(self.work, "16F84"))
        folder = os.path.join(self.work, "fakebin")
        os.mkdir(folder)
        with open(os.path.join(folder, "gpsim"), "w") as f:
            f.write(textwrap.dedent("""\
                #!/usr/bin/env python3
                import sys
                script = sys.argv[sys.argv.index("-c") + 1]
                for line in open(script).read().splitlines():
                    if line == "run":
                        print("running...")
                        print("WDT timeout: breaking")
                    elif line.startswith("echo "):
                        print("**gpsim> " + line[5:])
                    elif line == "cycles":
                        print("1234 = 0x000004D2")
                    elif line.startswith("reg("):
                        print(line + " = $05 = 0b00000101")
                """))
        os.chmod(os.path.join(folder, "gpsim"), 0o755)
        env = dict(os.environ, PATH=folder + os.pathsep + os.environ["PATH"], HOME=self.work)
        out = self.run_du(["--console", base, "20000"], env=env)
        self.assertNotEqual(out.returncode, 0, out.stdout)
        self.assertNotIn("after 20000 cycles", out.stdout)
        self.assertIn("gpsim stopped after 1234 of 20000 cycles", out.stderr)
        self.assertIn("WDT timeout: breaking", out.stderr)

    def fake_gpsim(self):
        """A gpsim on PATH that writes down how it was started and whether its input stays open."""
        folder = os.path.join(self.work, "fakebin")
        os.mkdir(folder)
        record = os.path.join(self.work, "record.txt")
        path = os.path.join(folder, "gpsim")
        with open(path, "w") as f:
            f.write(textwrap.dedent(f"""\
                #!/usr/bin/env python3
                import os, select, sys
                ready, _, _ = select.select([sys.stdin], [], [], 0.5)
                with open({record!r}, "w") as r:
                    r.write(os.getcwd() + "\\n")
                    r.write("stdin " + ("ended" if ready and not sys.stdin.read(1) else "open") + "\\n")
                    for a in sys.argv[1:]:
                        r.write(a + "\\n")
                        if a.startswith("/tmp/du_raz16-"):
                            r.write("script: " + open(a).read().replace("\\n", "|") + "\\n")
                """))
        os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)
        return folder, record

    def test_window_start_hands_gpsim_the_cod_as_one_argument(self):
        base = build(self.work, sum_program(self.work, "16F84"))
        folder, record = self.fake_gpsim()
        home = os.path.join(self.work, "home")
        os.mkdir(home)
        env = dict(os.environ, PATH=folder + os.pathsep + os.environ["PATH"], HOME=home)
        out = self.run_du(["--gpsim", base], env=env)
        self.assertEqual(out.returncode, 0, out.stderr)
        with open(record) as f:
            lines = f.read().splitlines()
        self.assertEqual(lines[0], self.work, "gpsim runs in the program's folder")
        self.assertEqual(lines[1], "stdin open", "gpsim spins when its input ends")
        self.assertEqual(lines[2], "-c")
        library = os.path.join(BIN, "ky-gpsim-hll.so")
        self.assertEqual(lines[4], f'script: status = 0x18|module library "{library}"|')
        self.assertEqual(lines[5:], ["sum_16f84.cod"])
        self.assertIn("processor p16f84", out.stdout, "the processor of the DEVICE line")
        with open(os.path.join(home, ".gpsim")) as f:
            settings = f.read()
        self.assertRegex(settings, r"source_browser \{\s+enabled = 1")
        # A second start adds nothing: the user's own window settings stay as they are.
        self.run_du(["--gpsim", base], env=env)
        with open(os.path.join(home, ".gpsim")) as f:
            self.assertEqual(f.read(), settings)

    def test_gpsim_loads_the_library_beside_du_raz16(self):
        base = build(self.work, sum_program(self.work, "16F84"))
        fake, record = self.fake_gpsim()
        env = dict(os.environ, PATH=fake + os.pathsep + os.environ["PATH"], HOME=self.work)
        # A program folder of its own, with a blank and a quote in its name.
        folder = os.path.join(self.work, 'the "suite"')
        os.mkdir(folder)
        shutil.copy(self.du, folder)

        def script():
            out = subprocess.run([os.path.join(folder, "Du_RAZ16"), "--gpsim", base], capture_output=True, text=True,
                                 timeout=60, env=env, stdin=subprocess.DEVNULL)
            self.assertEqual((out.returncode, out.stderr), (0, ""), "nothing to alarm the user")
            with open(record) as f:
                return f.read().splitlines()[4][len("script: "):].split("|")[:-1]

        self.assertEqual(script(), ["status = 0x18"], "no library: gpsim starts as it would without us")
        shutil.copy(os.path.join(BIN, "ky-gpsim-hll.so"), folder)
        library = os.path.join(folder, "ky-gpsim-hll.so")
        commands = script()
        self.assertEqual(commands, ["status = 0x18", f'module library "{library}"'])
        # The real gpsim takes that script without a complaint and still runs the program.
        out = gpsim(base + ".cod", commands + ["break c 20000", "run", "TOTAL"])
        self.assertNotRegex(out, "(?i)fail|non-conforming")
        self.assertEqual(value_of(out, "TOTAL"), 55)
        self.assertEqual(source_view(base + ".cod", "--module", library)["start"][:2], ("hll", "sum_16f84.bas"))

    def test_a_settings_file_that_cannot_be_written_whole_stays_as_it_was(self):
        base = build(self.work, sum_program(self.work, "16F84"))
        folder, _ = self.fake_gpsim()
        home = os.path.join(self.work, "home")
        os.mkdir(home)
        own = "# the user's own settings\n" * 20
        with open(os.path.join(home, ".gpsim"), "w") as f:
            f.write(own)
        env = dict(os.environ, PATH=folder + os.pathsep + os.environ["PATH"], HOME=home)

        def small_files():
            # Writes beyond this size fail, as on a full disk.
            resource.setrlimit(resource.RLIMIT_FSIZE, (len(own) + 10, resource.RLIM_INFINITY))
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)

        out = subprocess.run([self.du, "--gpsim", base], capture_output=True, text=True, timeout=300, env=env,
                             stdin=subprocess.DEVNULL, preexec_fn=small_files)
        with open(os.path.join(home, ".gpsim")) as f:
            self.assertEqual(f.read(), own, "not cut")
        self.assertIn(".gpsim not written: File too large", out.stderr)

    def test_a_close_request_ends_the_gpsim_it_started(self):
        base = build(self.work, sum_program(self.work, "16F84"))
        folder = os.path.join(self.work, "fakebin")
        os.mkdir(folder)
        record = os.path.join(self.work, "record.txt")
        with open(os.path.join(folder, "gpsim"), "w") as f:
            f.write(textwrap.dedent(f"""\
                #!/usr/bin/env python3
                import signal, sys, time
                def ended(*_):
                    open({record!r}, "a").write("terminated\\n")
                    sys.exit(0)
                signal.signal(signal.SIGTERM, ended)
                open({record!r}, "a").write("started\\n")
                time.sleep(60)
                """))
        os.chmod(os.path.join(folder, "gpsim"), 0o755)
        env = dict(os.environ, PATH=folder + os.pathsep + os.environ["PATH"], HOME=self.work)
        du = subprocess.Popen([self.du, "--gpsim", base], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 20
        while not (os.path.exists(record) and "started" in open(record).read()):
            self.assertLess(time.monotonic(), deadline, "gpsim was not started")
            time.sleep(0.05)
        du.terminate()
        self.assertEqual(du.wait(timeout=20), 0)
        self.assertEqual(open(record).read().split(), ["started", "terminated"])

    def test_an_upper_case_cod_name_reaches_gpsim_in_lower_case(self):
        base = build(self.work, sum_program(self.work, "16F84"))
        os.rename(base + ".cod", base + ".COD")
        folder, record = self.fake_gpsim()
        env = dict(os.environ, PATH=folder + os.pathsep + os.environ["PATH"], HOME=self.work)
        out = self.run_du(["--gpsim", base], env=env)
        self.assertEqual(out.returncode, 0, out.stderr)
        with open(record) as f:
            self.assertEqual(f.read().splitlines()[-1], "sum_16f84.cod")


def main():
    global BIN
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    args, rest = parser.parse_known_args()
    BIN = os.path.abspath(args.bin)
    if not shutil.which("gpsim") or not shutil.which("gpvc"):
        print("gpsim or gpvc not installed: skipped")
        return 77
    for tool in ("Ky_DOD16", "Ve_DIVI0", "Za_ZUZ16", "Du_RAZ16", "gpsim_hll_probe", "ky-gpsim-hll.so"):
        if not os.path.exists(os.path.join(BIN, tool)):
            print(f"{tool} not built: skipped")
            return 77
    result = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2).result
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
