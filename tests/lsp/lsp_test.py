#!/usr/bin/env python3
"""Drives ky-lsp over its pipes as an editor would and checks each answer exactly.

usage: lsp_test.py PATH/TO/ky-lsp

Expected messages are the lines of the compiler's message file (data/ky_dod16.txt, line n is
message n); the DEVICE options follow each part's data sheet configuration word.
"""
import json
import os
import re
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lspclient import Client  # noqa: E402

SERVER = None
HERE = os.path.dirname(os.path.abspath(__file__))
MESSAGES = None  # read in main

PROGRAM = """\
' INC counts on PORTB
DEFINE DEVICE 12F509, IRC_OSC, MCLRE_OFF, WDT_OFF
DEFINE STEP = AUTO
DEFINE FIXED = 16
START: LET STEP = 0
AGAIN: INC STEP
       FOR FIXED = 1 TO 3
         WAIT 10
       NEXT FIXED
       IF STEP = 4 THEN GOTO START
       GOTO AGAIN
"""


def pos(line, character):
    return {"line": line, "character": character}


def rng(line, start, end):
    return {"start": pos(line, start), "end": pos(line, end)}


def read(path):
    with open(path, encoding="latin-1") as f:
        return f.read()


def message(n):
    return MESSAGES[n - 1]


class LanguageServer(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.client = Client(SERVER, "--debounce=0")
        init = self.client.request("initialize", {"processId": None, "capabilities": {}, "rootUri": None})
        caps = init["result"]["capabilities"]
        self.assertEqual(caps["textDocumentSync"]["change"], 2)
        for provider in ("hoverProvider", "definitionProvider", "referencesProvider", "documentSymbolProvider",
                         "foldingRangeProvider"):
            self.assertTrue(caps[provider], provider)
        self.client.notify("initialized", {})

    def tearDown(self):
        if self.client.proc.poll() is None:
            self.assertIsNone(self.client.request("shutdown", None)["result"])
            self.client.notify("exit", None)
            self.assertEqual(self.client.close(), 0)
        self.client.proc.stdout.close()
        self.client.proc.stderr.close()
        self.dir.cleanup()

    def uri(self, name):
        return "file://" + os.path.join(self.dir.name, name)

    def open(self, name, text):
        uri = self.uri(name)
        self.client.notify("textDocument/didOpen",
                           {"textDocument": {"uri": uri, "languageId": "kybasic", "version": 1, "text": text}})
        return uri

    def change(self, uri, text, version=2):
        self.client.notify("textDocument/didChange", {"textDocument": {"uri": uri, "version": version},
                                                      "contentChanges": [{"text": text}]})

    def ask(self, method, uri, **params):
        answer = self.client.request(method, {"textDocument": {"uri": uri}, **params})
        self.assertNotIn("error", answer)
        return answer["result"]

    def test_diagnostics_follow_the_buffer(self):
        uri = self.open("count.bas", PROGRAM)
        self.assertEqual(self.client.diagnostics(uri), [])
        cases = [
            # (changed line, its index, error number, what the message adds after the text)
            ("       GOTO NOWHERE", 10, 20, ": NOWHERE (column 13)"),
            ("       FROB 3", 10, 17, ": FROB (column 8)"),
            ("AGAIN: NEXT STEP", 5, 7, ""),
        ]
        lines = PROGRAM.splitlines()
        for version, (text, index, number, detail) in enumerate(cases, start=2):
            edited = lines[:index] + [text] + lines[index + 1:]
            self.change(uri, "\n".join(edited) + "\n", version)
            self.assertEqual(self.client.diagnostics(uri), [{
                "range": rng(index, 0, len(text)), "severity": 1, "code": number, "source": "Ky_DOD16",
                "message": message(number) + detail}], text)
        self.change(uri, PROGRAM, 9)
        self.assertEqual(self.client.diagnostics(uri), [])
        # edits by range: "START" becomes "STARX", then back
        line = PROGRAM.splitlines()[9]
        col = line.index("START") + 4
        for version, letter, number in ((10, "X", 20), (11, "T", None)):
            self.client.notify("textDocument/didChange", {
                "textDocument": {"uri": uri, "version": version},
                "contentChanges": [{"range": rng(9, col, col + 1), "text": letter}]})
            got = self.client.diagnostics(uri)
            self.assertEqual([(d["range"], d["code"]) for d in got], [(rng(9, 0, len(line)), number)] if number else [])
        # a line break put in behind characters of two and four UTF-8 bytes (one and two UTF-16 units)
        self.change(uri, "' ä😀 tail\n" + PROGRAM, 12)
        self.client.diagnostics(uri)
        self.client.notify("textDocument/didChange", {
            "textDocument": {"uri": uri, "version": 13},
            "contentChanges": [{"range": rng(0, 5, 5), "text": "\nGOTO NOWHERE '"}]})
        got = self.client.diagnostics(uri)
        self.assertEqual([(d["range"], d["code"]) for d in got], [(rng(1, 0, 19), 20)])

    def test_a_warning_at_its_line_and_crlf_lines(self):
        # at 20 MHz one millisecond needs more inner passes than a byte holds
        text = "DEFINE DEVICE 16F84, XT_OSC, WDT_OFF\r\nXTAL 20\r\nWAIT 100\r\nEND\r\n"
        uri = self.open("slow.bas", text)
        self.assertEqual(self.client.diagnostics(uri), [{
            "range": rng(2, 0, 8), "severity": 2, "code": 18, "source": "Ky_DOD16", "message": message(18)}])

    def test_asm_block_lines_through_the_assembler(self):
        text = ("DEFINE DEVICE 16F84, XT_OSC, WDT_OFF\nDEFINE CNT = AUTO\nGOTO AROUND\nASM\n  movlw 5\n"
                "  movwf CNT\n  goto nolabel\nENDASM\nAROUND: END\n")
        uri = self.open("asm.bas", text)
        got = self.client.diagnostics(uri)
        self.assertEqual([(d["range"], d["severity"], d["source"]) for d in got], [(rng(6, 0, 14), 1, "Za_ZUZ16")])
        self.assertIn("NOLABEL", got[0]["message"].upper())
        self.change(uri, text.replace("nolabel", "AROUND"))
        self.assertEqual(self.client.diagnostics(uri), [])

    def test_without_device_line_the_default_is_said(self):
        uri = self.open("bare.bas", "GOTO NOWHERE\n")
        self.assertEqual(self.client.diagnostics(uri), [
            {"range": rng(0, 0, 12), "severity": 1, "code": 20, "source": "Ky_DOD16",
             "message": message(20) + ": NOWHERE (column 6)"},
            {"range": rng(0, 0, 12), "severity": 3, "source": "Ky_DOD16",
             "message": "no DEVICE line: compiled for the default device 16C84"}])

    def test_include_read_from_open_buffer_before_disk(self):
        with open(os.path.join(self.dir.name, "LIB.inc"), "w") as f:
            f.write("DEFINE LIMIT = 3\n")
        main = "DEFINE DEVICE 16F84, XT_OSC, WDT_OFF\n$INCLUDE LIB\nDEFINE CNT = AUTO\nLET CNT = LIMIT\nEND\n"
        uri = self.open("main.bas", main)
        self.assertEqual(self.client.diagnostics(uri), [])
        # the open buffer of the include file wins over the disk, and editing it checks the program again
        lib = self.open("LIB.inc", "DEFINE LIMIT = 3\n")
        self.change(lib, "DEFINE LIMIT = 3\nFROB\n")
        while True:
            got = self.client.diagnostics(uri)
            if got:
                break
        self.assertEqual(got, [{"range": rng(1, 0, 12), "severity": 1, "code": 17, "source": "Ky_DOD16",
                                "message": "LIB.inc (2): " + message(17) + ": FROB (column 1)"}])
        self.assertEqual(self.ask("textDocument/definition", uri, position=pos(1, 3)),
                         {"uri": self.uri("LIB.inc"), "range": rng(0, 0, 0)})

    def write(self, name, text):
        with open(os.path.join(self.dir.name, name), "w", newline="") as f:
            f.write(text)

    def change_together(self, texts, version):
        """Changes of several buffers in one write, so that the server sees them before it checks."""
        frames = b""
        for uri, text in texts.items():
            body = json.dumps({"jsonrpc": "2.0", "method": "textDocument/didChange", "params": {
                "textDocument": {"uri": uri, "version": version}, "contentChanges": [{"text": text}]}}).encode()
            frames += b"Content-Length: %d\r\n\r\n" % len(body) + body
        self.client.proc.stdin.write(frames)
        self.client.proc.stdin.flush()

    def published(self, uris):
        """The next diagnostics of each of `uris` (the server publishes the program first)."""
        return {uri: self.client.diagnostics(uri) for uri in uris}

    def test_include_lines_lead_to_the_file_and_back(self):
        self.write("LIB.inc", "DEFINE LIMIT = 3\n")
        self.write("other.bas", "' twice\n$include lib\nREM $INCLUDE LIB\n$INCLUDE \"LIB.INC\"\nEND\n")
        self.write("apart.bas", "$INCLUDE LIBRARY\n")
        main = "DEFINE DEVICE 16F84, XT_OSC, WDT_OFF\n  $INCLUDE LIB\nLET PORTB = LIMIT\nEND\n"
        uri = self.open("main.bas", main)
        self.client.diagnostics(uri)
        self.assertEqual(self.ask("textDocument/definition", uri, position=pos(1, 0)),
                         {"uri": self.uri("LIB.inc"), "range": rng(0, 0, 0)})
        expected = [{"uri": uri, "range": rng(1, 11, 14)},
                    {"uri": self.uri("other.bas"), "range": rng(1, 9, 12)},
                    {"uri": self.uri("other.bas"), "range": rng(3, 9, 18)}]
        self.assertEqual(self.ask("textDocument/references", uri, position=pos(1, 12),
                                  context={"includeDeclaration": True}), expected)
        # asked from the other program, once it is open
        other = self.open("other.bas", read(os.path.join(self.dir.name, "other.bas")))
        self.client.diagnostics(other)
        got = self.ask("textDocument/references", other, position=pos(3, 2), context={"includeDeclaration": True})
        self.assertEqual(sorted(got, key=lambda r: (r["uri"], r["range"]["start"]["line"])),
                         sorted(expected, key=lambda r: (r["uri"], r["range"]["start"]["line"])))

    def test_definition_across_the_program_and_its_include_files(self):
        # a subroutine in the include file, a constant of the program used inside the include file
        self.write("SUBS.inc", "' helpers\nBLINK:\n  LET PORTB = LIMIT\nRETURN\n")
        main = "DEFINE DEVICE 16F84, XT_OSC, WDT_OFF\nDEFINE LIMIT = 3\nGOSUB BLINK\nEND\n$INCLUDE SUBS\n"
        uri = self.open("main.bas", main)
        self.client.diagnostics(uri)
        self.assertEqual(self.ask("textDocument/definition", uri, position=pos(2, 8)),
                         {"uri": self.uri("SUBS.inc"), "range": rng(1, 0, 5)})
        subs = self.open("SUBS.inc", read(os.path.join(self.dir.name, "SUBS.inc")))
        self.assertEqual(self.ask("textDocument/definition", subs, position=pos(2, 15)),
                         {"uri": uri, "range": rng(1, 7, 12)})
        self.assertIsNone(self.ask("textDocument/definition", subs, position=pos(3, 2)))

    def test_messages_of_include_files_at_their_own_lines(self):
        # GPIO is a register of the 12F509 only: the include file is checked for the program's device
        lib = "' helpers\nDEFINE FLAGS = AUTO\nLET GPIO = FLAGS\nASM\n  movf FLAGS,w\n  goto {}\nENDASM\n{}\n"
        main = ("DEFINE DEVICE 12F509, IRC_OSC, MCLRE_OFF, WDT_OFF\nXTAL 20\n$INCLUDE LIB\n{}\nASM\n"
                "done  nop\n  goto {}\nENDASM\nEND\n")
        self.write("LIB.inc", lib.format("done", "CLRWDT"))
        uri = self.open("main.bas", main.format("LET FLAGS = 1", "done"))
        self.assertEqual(self.client.diagnostics(uri), [])
        lib_uri = self.open("LIB.inc", lib.format("done", "CLRWDT"))
        self.assertEqual(self.client.diagnostics(lib_uri), [])
        slow = message(18)  # at 20 MHz a millisecond of WAIT needs more passes than a byte holds
        cases = [
            # (program's line 3, include's ASM jump, include's last line, in the program, in the include)
            ("WAIT 100", "done", "CLRWDT", [(3, 2, "Ky_DOD16", slow)], []),
            ("CLRWDT", "done", "WAIT 100", [(2, 2, "Ky_DOD16", "LIB.inc (8): " + slow)], [(7, 2, "Ky_DOD16", slow)]),
            ("CLRWDT", "nowhere", "CLRWDT", [(2, 1, "Za_ZUZ16", "LIB.inc (6): ")], [(5, 1, "Za_ZUZ16", "")]),
            ("FROB", "done", "CLRWDT", [(3, 1, "Ky_DOD16", message(17) + ": FROB (column 1)")], []),
            ("CLRWDT", "done", "LET FLAGS = XY", [(2, 1, "Ky_DOD16", "LIB.inc (8): " + message(20))],
             [(7, 1, "Ky_DOD16", message(20))]),
        ]
        for version, (line3, jump, last, in_main, in_lib) in enumerate(cases, start=2):
            self.change_together({uri: main.format(line3, "done"), lib_uri: lib.format(jump, last)}, version)
            got = self.published([uri, lib_uri])
            for where, want in ((uri, in_main), (lib_uri, in_lib)):
                self.assertEqual([(d["range"]["start"]["line"], d["severity"], d["source"]) for d in got[where]],
                                 [w[:3] for w in want], (line3, jump, last, where))
                for d, w in zip(got[where], want):
                    self.assertTrue(d["message"].startswith(w[3]), (d["message"], w[3]))
        # an assembler error in the program after the include file is at the program's own line
        self.change_together({uri: main.format("CLRWDT", "nowhere"), lib_uri: lib.format("done", "CLRWDT")}, 10)
        got = self.published([uri, lib_uri])
        self.assertEqual([(d["range"], d["source"]) for d in got[uri]], [(rng(6, 0, 14), "Za_ZUZ16")])
        self.assertIn("NOWHERE", got[uri][0]["message"].upper())
        self.assertEqual(got[lib_uri], [])
        # what the include file names comes from the program: its variables and the device's registers
        items = {i["label"]: i.get("detail") for i in self.ask("textDocument/completion", lib_uri, position=pos(2, 4))}
        self.assertEqual((items["FLAGS"], items["GPIO"]), ("byte", "register of 12F509"))
        # without the program the include file is checked on its own, for the default device
        self.client.notify("textDocument/didClose", {"textDocument": {"uri": uri}})
        self.assertEqual(self.client.diagnostics(uri), [])
        got = self.client.diagnostics(lib_uri)
        # (an AUTO variable needs the DEVICE line before it)
        self.assertEqual([(d["range"]["start"]["line"], d.get("code")) for d in got], [(1, 65), (0, None)])
        self.assertIn("default device", got[1]["message"])

    def test_completion(self):
        uri = self.open("count.bas", PROGRAM)
        self.client.diagnostics(uri)
        items = self.ask("textDocument/completion", uri, position=pos(5, 7))
        labels = {i["label"]: (i["kind"], i.get("detail")) for i in items}
        self.assertEqual(labels["GOSUB"], (14, None))
        self.assertEqual(labels["$INCLUDE"], (14, None))
        self.assertNotIn("+", labels)
        self.assertEqual(labels["STEP"], (6, "byte"))
        self.assertEqual(labels["AGAIN"], (3, "label"))
        self.assertEqual(labels["GPIO"], (5, "register of 12F509"))
        self.assertNotIn("PORTA", labels)  # the 12F509 has no PORTA
        # the registers of the compiler's own routines, which a program may name as well
        runtime = sorted(name for name, (kind, detail) in labels.items() if detail == "runtime register")
        for name in ("ARG0", "ARG1", "ARG2", "ARG3", "ARG4", "ARG5", "ERG", "ERR_"):
            self.assertIn(name, runtime)
        self.assertNotIn("STATUS", runtime)
        self.change(uri, PROGRAM.replace("GOTO AGAIN", "\n".join(f"LET {n} = STEP" for n in runtime) + "\nGOTO AGAIN"))
        self.assertEqual(self.client.diagnostics(uri), [])
        # the options of the DEVICE line for the part named there
        options = self.ask("textDocument/completion", uri, position=pos(1, 31))
        self.assertEqual(sorted(i["label"] for i in options),
                         sorted(["IRC_OSC", "LP_OSC", "XT_OSC", "RC_OSC", "WDT_ON", "WDT_OFF", "MCLRE_ON",
                                 "MCLRE_OFF", "PROTECT_ON", "PROTECT_OFF"]))
        devices = [i["label"] for i in self.ask("textDocument/completion", uri, position=pos(1, 14))]
        for part in ("16F84", "16F877A", "18F452", "12F675"):
            self.assertIn(part, devices)

    def test_hover(self):
        uri = self.open("count.bas", PROGRAM)
        self.client.diagnostics(uri)
        cases = [
            (pos(5, 8), "```\nINC variable | DEC variable\n```\nINC adds one to a byte, word or double-word variable, "
             "DEC subtracts one.\n\n```\nDEFINE DEVICE = 16F84, WDT_OFF\nDEFINE COUNT = AUTO\nINC COUNT\n",
             rng(5, 7, 10)),
            (pos(3, 9), "byte **FIXED**, bank 0, address 0x10", rng(3, 7, 12)),
            (pos(9, 31), "label **START** at word ", rng(9, 29, 34)),
        ]
        for position, text, where in cases:
            got = self.ask("textDocument/hover", uri, position=position)
            self.assertEqual(got["contents"]["kind"], "markdown")
            self.assertTrue(got["contents"]["value"].startswith(text), got)
            self.assertEqual(got["range"], where)
        self.assertTrue(self.ask("textDocument/hover", uri, position=pos(9, 31))["contents"]["value"]
                        .endswith(", page 0"))
        self.assertIsNone(self.ask("textDocument/hover", uri, position=pos(6, 3)))
        self.assertIsNone(self.ask("textDocument/hover", uri, position=pos(0, 3)))  # INC in the remark

    def test_definition_references_symbols_folding(self):
        uri = self.open("count.bas", PROGRAM)
        self.client.diagnostics(uri)
        self.assertEqual(self.ask("textDocument/definition", uri, position=pos(10, 13)),
                         {"uri": uri, "range": rng(5, 0, 5)})
        self.assertEqual(self.ask("textDocument/definition", uri, position=pos(4, 12)),
                         {"uri": uri, "range": rng(2, 7, 11)})
        self.assertIsNone(self.ask("textDocument/definition", uri, position=pos(7, 10)))
        refs = self.ask("textDocument/references", uri, position=pos(2, 8), context={"includeDeclaration": True})
        self.assertEqual([r["range"] for r in refs],
                         [rng(2, 7, 11), rng(4, 11, 15), rng(5, 11, 15), rng(9, 10, 14)])
        symbols = self.ask("textDocument/documentSymbol", uri)
        self.assertEqual([(s["name"], s["kind"], s["selectionRange"]["start"]["line"]) for s in symbols],
                         [("STEP", 13, 2), ("FIXED", 13, 3), ("START", 12, 4), ("AGAIN", 12, 5)])
        self.assertEqual(self.ask("textDocument/foldingRange", uri), [{"startLine": 6, "endLine": 8}])
        # the editor's collapse file: a character a line, 64 + 1 inside an outer region, + 4 inside
        # an inner one
        with open(os.path.join(self.dir.name, "countbas.clp"), "w") as f:
            f.write("@@@AAEEA@@@\r\n")
        self.assertEqual(self.ask("textDocument/foldingRange", uri), [
            {"startLine": 3, "endLine": 7}, {"startLine": 5, "endLine": 6}, {"startLine": 6, "endLine": 8}])

    def test_build_action_runs_the_chain(self):
        bin_dir = os.path.dirname(SERVER)
        if not all(os.path.exists(os.path.join(bin_dir, p)) for p in ("Ky_BAS", "Ve_DIVI0", "Za_ZUZ16")):
            self.skipTest("the chain is not built")
        path = os.path.join(self.dir.name, "blink.bas")
        with open(path, "w") as f:
            f.write(read(os.path.join(HERE, "..", "..", "examples", "blink.bas")))
        uri = self.open("blink.bas", read(path))
        self.client.diagnostics(uri)
        actions = self.ask("textDocument/codeAction", uri, range=rng(0, 0, 0), context={"diagnostics": []})
        self.assertEqual([a["title"] for a in actions], ["Build"])
        command = actions[0]["command"]
        result = self.client.request("workspace/executeCommand",
                                     {"command": command["command"], "arguments": command["arguments"]}, 60)["result"]
        self.assertEqual(result["exitCode"], 0, result["output"])
        hex_path = os.path.join(self.dir.name, "blink.HEX")
        self.assertEqual(result["hex"], hex_path)
        # the size said is the program words the HEX file holds below the configuration word
        words = 0
        for record in read(hex_path).split():
            count, address, kind = int(record[1:3], 16), int(record[3:7], 16), int(record[7:9], 16)
            if kind == 0 and address < 0x4000:
                words += count // 2
        self.assertEqual(result["words"], words)
        shown = [m for m in self.client.notifications if m.get("method") == "window/showMessage"]
        self.assertEqual(shown[-1]["params"]["type"], 3)
        self.assertRegex(shown[-1]["params"]["message"],
                         rf"^Build: {re.escape(hex_path)}: {words} of 1024 words \(\d+ %\), RAM \d+ of 68 bytes$")

    def test_faulty_messages_do_not_stop_the_server(self):
        c = self.client
        c.send_raw(b"{not json")
        self.assertEqual(c.read()["error"]["code"], -32700)
        c.send_raw(b'{"jsonrpc":"2.0","id":7,"method":"textDocument/didOpen","params":{"textDocument":{"uri":"x",'
                   b'"text":"\xe4\xfc"}}}')  # Latin-1 bytes where JSON needs UTF-8
        self.assertEqual(c.read()["error"]["code"], -32700)
        answer = c.request("workspace/nothingLikeThis", {})
        self.assertEqual(answer["error"]["code"], -32601)
        c.proc.stdin.write(b"X-Header: 1\r\n\r\n")  # no length: dropped
        answer = c.request("textDocument/hover", {"textDocument": {"uri": "file:///nowhere/x.bas"}})
        self.assertEqual(answer["error"]["code"], -32602)
        # a buffer with umlauts and characters beyond Latin-1 is compiled; columns count UTF-16 units
        uri = self.open("umlaut.bas", "' Zähler 😀\nDEFINE DEVICE 16F84, XT_OSC, WDT_OFF\nGOTO NIRGENDS ' ä😀\n")
        got = c.diagnostics(uri)
        self.assertEqual([(d["range"], d["code"]) for d in got], [(rng(2, 0, 19), 20)])
        # a file never opened, read from the disk in the suite's CP1252
        with open(os.path.join(self.dir.name, "cp.bas"), "wb") as f:
            f.write(b"' Z\xe4hler \x80\r\nDEFINE DEVICE 16F84, XT_OSC, WDT_OFF\r\nGOTO NIRGENDS\r\n")
        self.assertEqual(self.ask("textDocument/documentSymbol", self.uri("cp.bas")), [])
        got = c.diagnostics(self.uri("cp.bas"))
        self.assertEqual([(d["range"], d["code"]) for d in got], [(rng(2, 0, 13), 20)])
        hover = self.ask("textDocument/hover", self.uri("cp.bas"), position=pos(0, 4))
        self.assertIsNone(hover)
        c.notify("$/unknownNotification", {})
        self.assertIsNone(c.request("shutdown", None)["result"])
        c.notify("exit", None)
        self.assertEqual(c.close(), 0)


if __name__ == "__main__":
    SERVER = os.path.abspath(sys.argv.pop(1))
    MESSAGES = read(os.path.join(HERE, "..", "..", "data", "ky_dod16.txt")).splitlines()
    unittest.main()
