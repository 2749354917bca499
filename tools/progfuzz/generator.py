"""Random programs within the language's rules, for the differential runs of progfuzz.py.

Every choice keeps a program's result defined by the language: indices stay inside their arrays,
loops end after a few passes, an expression that needs 16 bits is 16 bits from its first
operation on, data is read only where it exists, the EEPROM only where it was written.
"""
from reference import (ArrayLoad, ArrayStore, BitPos, Const, Convert, EeRead, EeWrite, EndExpr, ErrRead, ErrSet, Expr,
                       For, Gosub, If, Let, Lookup, OnGo, Peek, Poke, ReadData, Ref, Seq, Simple, Var)

# RAM for variables at explicit addresses, kept clear of what AUTO hands out, and the page
# addresses a subroutine may be moved to.
PARTS = {
    "16F84": {"processor": "p16f84", "explicit": [(0x30, 0x38)], "eeprom": True, "data": True, "arith32": False,
              "twelve": False, "far": [], "bytes": 6, "words": 3, "dwords": 0, "arrays": [6], "statements": 30},
    "16F877A": {"processor": "p16f877a", "explicit": [(0xC0, 0xF0), (0x110, 0x170), (0x190, 0x1F0)],
                "eeprom": True, "data": True, "arith32": True, "twelve": False, "far": [0x1800],
                "bytes": 6, "words": 3, "dwords": 1, "arrays": [6, 6], "statements": 150},
    "12F509": {"processor": "p12f509", "explicit": [(0x3C, 0x40)], "eeprom": False, "data": False,
               "arith32": False, "twelve": True, "far": [], "bytes": 2, "words": 1, "dwords": 0, "arrays": [8],
               "statements": 20},
    # READ and WRITE are refused on the 18 series
    "18F452": {"processor": "p18f452", "explicit": [(0x200, 0x600)], "eeprom": False, "data": True,
               "arith32": True, "twelve": False, "far": [0x3000], "bytes": 8, "words": 4, "dwords": 2,
               "arrays": [6, 8], "statements": 180},
}

BYTE_OPS = ["+", "-", "AND", "OR", "XOR"]
ALL_OPS = BYTE_OPS + ["*", "/", "MOD"]


class Program:
    def __init__(self, part, variables, main, subs, data, far, arith32):
        self.part, self.variables, self.main, self.subs, self.data, self.far = part, variables, main, subs, data, far
        self.arith32 = arith32

    def data_positions(self):
        values, labels = [], {}
        for label, items in self.data:
            labels[label] = len(values)
            values += items
        return values, labels

    def used_subs(self):
        used = set()

        def walk(stmts):
            for s in stmts:
                for line in s.lines():
                    words = line.replace(",", " ").split()
                    for w in words:
                        if w in self.subs:
                            used.add(w)
        walk(self.main)
        for name in list(used):
            walk(self.subs[name])
        return [name for name in self.subs if name in used]

    def text(self):
        out = [f"DEFINE DEVICE = {self.part}, WDT_OFF"]
        if self.arith32 and self.part != "18F452":
            out.append("DEFINE ARITH32 = AUTO")
        out += [v.define() for v in self.variables]
        out.append("ERR 0")
        for s in self.main:
            out += s.lines()
        out.append("GOTO PF_END")
        for label, items in self.data:
            out.append(f"{label}: DATA " + ", ".join(str(v) for v in items))
        for name in self.used_subs():
            if name in self.far:
                out += ["ASM", f" ORG {self.far[name]:X}h", "ENDASM"]
            out.append(f"{name}:")
            for s in self.subs[name]:
                out += s.lines()
            out.append("RETURN")
        out.append("PF_END:")
        return "\n".join(out) + "\n"


class Generator:
    def __init__(self, rng, part):
        self.rng, self.part, self.p = rng, part, PARTS[part]
        self.labels = 0
        self.lookups = 0

    def label(self, prefix):
        self.labels += 1
        return f"{prefix}{self.labels}"

    # ---- variables -------------------------------------------------------------------------
    def variables(self):
        r, p = self.rng, self.p
        self.index = Var("PIX", "B")
        self.controls = [Var("PC1", "B"), Var("PC2", "B")] + ([Var("PWC", "W")] if not p["twelve"] else [])
        self.end_byte = Var("PE1", "B")
        self.end_word = Var("PEW", "W") if not p["twelve"] else None
        plain = [Var(f"VB{k}", "B") for k in range(p["bytes"])]
        plain += [Var(f"VW{k}", "W") for k in range(p["words"])]
        plain += [Var(f"VD{k}", "D") for k in range(p["dwords"])]
        arrays = [Var(f"AR{k}", "B", size=n) for k, n in enumerate(p["arrays"])]
        explicit = self.explicit_variables()
        if p["twelve"]:
            # bank 1 of a 12-bit core takes the array; in bank 0 a word must end before the last byte
            words = [v for v in plain if v.kind != "B"]
            auto = arrays + words + [self.index] + self.controls + [self.end_byte] + [v for v in plain if v.kind == "B"]
        else:
            auto = [self.index] + self.controls + [self.end_byte] + ([self.end_word] if self.end_word else [])
            auto += plain + arrays
            r.shuffle(auto)
        self.all = auto + explicit
        self.protected = {self.index.name, self.end_byte.name} | {c.name for c in self.controls}
        if self.end_word:
            self.protected.add(self.end_word.name)
        scalars = [v for v in self.all if not v.size]
        self.free = [v for v in scalars if v.name not in self.protected]
        self.arrays = arrays
        self.explicit = explicit
        return self.all

    def explicit_variables(self):
        r = self.rng
        taken, out = set(), []
        kinds = ["B", "B", "W"] + (["D"] if self.p["arith32"] else [])
        count = 4 if self.part != "12F509" else 2
        for k in range(count * 3):
            if len(out) >= count:
                break
            kind = r.choice(kinds) if self.part != "12F509" else "B"
            width = {"B": 1, "W": 2, "D": 4}[kind]
            low, high = r.choice(self.p["explicit"])
            if self.part == "18F452" and r.random() < 0.4:
                # across the end of a 256-byte bank
                bank_end = r.choice([0x300, 0x400, 0x500])
                address = bank_end - r.randint(1, width - 1) if width > 1 else bank_end - 1
            else:
                address = r.randrange(low, high - width + 1)
            cells = set(range(address, address + width))
            if cells & taken:
                continue
            taken |= cells
            out.append(Var(f"X{kind}{len(out)}", kind, address=address))
        return out

    # ---- operands ------------------------------------------------------------------------------
    def const(self, top):
        r = self.rng
        value = r.choice([0, 1, top, top - 1, r.randint(0, top), r.randint(0, min(top, 15))])
        style = r.choice(["dec", "dec", "dec", "hex"] + (["bin"] if value < 256 else []))
        return Const(value, style)

    def of_kind(self, kinds, readable=True):
        pool = [v for v in (self.all if readable else self.free) if not v.size and v.kind in kinds]
        return self.rng.choice(pool) if pool else None

    def operand(self, kinds, top):
        if self.rng.random() < 0.3:
            return self.const(top)
        v = self.of_kind(kinds)
        return Ref(v) if v else self.const(top)

    # ---- statements ----------------------------------------------------------------------------
    def let(self, in_sub=False, keyword=True, flagged=False):
        r = self.rng
        twelve_sub = in_sub and self.p["twelve"]
        kinds = "B" if twelve_sub else r.choice(["B", "B", "W"] + (["D"] if self.p["arith32"] and not flagged else []))
        dest = self.of_kind(kinds, readable=False) or self.of_kind("B", readable=False)
        n = r.choice([0, 1, 1, 2, 2, 3])
        if dest.kind == "D":
            first = Ref(self.of_kind("BWD"))
            operators = [r.choice(ALL_OPS) for _ in range(n)]
            # a 32-bit division by zero has no defined result: divide by a constant above 0
            operands = [first] + [Const(r.randint(1, 0xFFFF)) if op in ("/", "MOD") else self.operand("BWD", 0xFFFFFFFF)
                                  for op in operators]
        elif dest.kind == "W" or (n and not twelve_sub and r.random() < 0.4):
            operators = [r.choice(ALL_OPS) for _ in range(n)]
            first = Ref(self.of_kind("BW"))
            if dest.kind == "B" and operators and operators[0] not in ("*", "/", "MOD"):
                first = Ref(self.of_kind("W"))  # the expression is 16 bits from its first operation on
            operands = [first] + [self.operand("BW", 0xFFFF) for _ in range(n)]
            if n == 0:
                operands = [self.operand("BW", 0xFFFF if dest.kind == "W" else 255)]
        else:
            operators = [r.choice(BYTE_OPS) for _ in range(n)]
            operands = [Ref(self.of_kind("B")) if n else self.operand("BW", 255)]
            operands += [self.operand("B", 255) for _ in range(n)]
        return Let(dest, operands, operators, keyword)

    def simple(self, in_sub=False):
        r = self.rng
        kw = r.choice(["INC", "DEC", "SHL", "SHR", "SWAP", "ROTL8", "ROTR8", "ROTL", "ROTR"])
        kinds = "B" if (in_sub and self.p["twelve"]) or kw in ("SWAP", "ROTL8", "ROTR8") else "BWD"
        if kw in ("ROTL", "ROTR"):
            kinds = "WD" if not (in_sub and self.p["twelve"]) else None  # a byte rotates through the carry
            if kinds is None:
                kw, kinds = "INC", "B"
        v = self.of_kind(kinds, readable=False) or self.of_kind("B", readable=False)
        if v.kind == "B" and kw in ("ROTL", "ROTR"):
            kw += "8"
        return Simple(kw, v)

    def branch(self, in_sub, bare=True):
        r = self.rng
        x = r.random()
        if x < 0.15 and self.subs and not in_sub:
            return Gosub(r.choice(list(self.subs)))
        if x < 0.35:
            s = self.simple(in_sub)
            if s.keyword in ("INC", "DEC", "SHL", "SHR", "SWAP"):
                return s
        return self.let(in_sub, keyword=not bare or r.random() < 0.5)

    def condition(self, in_sub=False):
        r = self.rng
        byte_only = in_sub and self.p["twelve"]
        kinds = "B" if byte_only else "BWD" if self.p["arith32"] else "BW"
        then, otherwise = self.branch(in_sub), (self.branch(in_sub) if r.random() < 0.6 else None)
        x = r.random()
        if x < 0.2:
            v = self.of_kind("BW" if not byte_only else "B")
            return If(Ref(v), "=", Const(r.randint(0, 1)), then, otherwise, bit=r.randrange(8 * v.width))
        op = r.choice(["=", "<>", "<", ">", "<=", ">="])
        if x < 0.35:
            n = r.randint(1, 2)
            left = Expr([Ref(self.of_kind("B"))] + [self.operand("B", 255) for _ in range(n)],
                        [r.choice(BYTE_OPS) for _ in range(n)])
            return If(left, op, self.operand("B", 255), then, otherwise)
        left = Ref(self.of_kind(kinds))
        right_kinds = kinds if left.width() > 1 or byte_only else r.choice(["B", kinds])
        right = self.operand(right_kinds, {1: 255, 2: 0xFFFF, 4: 0xFFFFFFFF}[left.width()])
        if isinstance(right, Const) and r.random() < 0.2:
            right = Const(0)
        return If(left, op, right, then, otherwise)

    def loop(self, depth, busy):
        r = self.rng
        controls = [c for c in self.controls if c.name not in busy]
        if not controls:
            return self.let()
        var = r.choice(controls)
        m = 255 if var.kind == "B" else 0xFFFF
        count = r.randint(1, 8)
        start = r.choice([0, 1, r.randint(0, m), m - r.randint(0, 5)])
        last = (start + count - 1) & m
        body = [self.statement(depth + 1, busy | {var.name}) for _ in range(r.randint(1, 3))]
        end_var = self.end_byte if var.kind == "B" else self.end_word
        if r.random() < 0.3:
            return For(var, Const(start), self.end_expression(var, start), 0, body)
        if end_var and end_var.name not in busy and r.random() < 0.5:
            offset = r.choice([0, 0, r.randint(1, 5), -r.randint(1, 5)])
            set_end = Let(end_var, [Const((last - offset) & m)], [])
            body = [s for s in body if not self.writes(s, end_var)]
            return Seq([set_end, For(var, Const(start), Ref(end_var), offset, body)])
        return For(var, Const(start), Const(last), 0, body)

    def end_expression(self, var, start):
        """An end computed once at FOR that keeps the loop short: a masked (or, for a word, a
        MOD) value of the program's variables plus the start, so 1 to 8 passes."""
        r = self.rng
        kinds = "B" if var.kind == "B" else "BW"
        mask = Const(r.choice([0, 1, 3, 7]))
        if var.kind == "W" and r.random() < 0.4:
            operands, operators = [Ref(self.of_kind(kinds)), Const(r.randint(1, 8))], ["MOD"]
        else:
            operands, operators = [Ref(self.of_kind(kinds)), mask], ["AND"]
            if r.random() < 0.5:
                operands += [self.operand(kinds, 255 if var.kind == "B" else 0xFFFF), mask]
                operators += [r.choice(["OR", "XOR"]), "AND"]
        return EndExpr(operands + [Const(start)], operators + ["+"])

    @staticmethod
    def writes(stmt, var):
        return any(var.name in line for line in stmt.lines())

    def statement(self, depth=0, busy=frozenset()):
        r = self.rng
        p = self.p
        choices = [("let", 30), ("simple", 8), ("if", 12), ("err", 3), ("bitpos", 3), ("peekpoke", 4),
                   ("array", 6), ("lookup", 3), ("convert", 2)]
        if depth < 2:
            choices.append(("for", 5))
        if self.subs:
            choices += [("gosub", 4), ("on", 3)]
        if depth == 0:
            choices.append(("ongoto", 2))
        if p["data"]:
            choices.append(("data", 3))
        if p["eeprom"]:
            choices.append(("eeprom", 2))
        total = sum(w for _, w in choices)
        x = r.uniform(0, total)
        for kind, w in choices:
            x -= w
            if x <= 0:
                break
        return getattr(self, "make_" + kind)(depth, busy)

    def make_let(self, depth, busy):
        return self.let()

    def make_simple(self, depth, busy):
        return self.simple()

    def make_if(self, depth, busy):
        return self.condition()

    def make_err(self, depth, busy):
        r = self.rng
        read = ErrRead(self.of_kind("BW", readable=False))
        if r.random() < 0.3:
            # the flag set by hand, then read back directly or through a statement that may set it
            middle = [self.let(flagged=True)] if r.random() < 0.5 else []
            return Seq([ErrSet(r.choice([0, 128]))] + middle + [read])
        let = self.let(flagged=True)
        if not let.operators:
            let.operands = [Ref(self.of_kind("B")), self.operand("B", 255)]
            let.operators.append(r.choice(["+", "-"]))
        return Seq([let, read])

    def make_for(self, depth, busy):
        return self.loop(depth, busy)

    def make_bitpos(self, depth, busy):
        dest = self.of_kind("BW", readable=False)
        bit = self.rng.randrange(8 * dest.width)
        return Seq([Let(self.index, [Const(bit)], []), BitPos(dest, self.index)])

    def make_peekpoke(self, depth, busy):
        r = self.rng
        cells = [(v, c) for v in self.explicit for c in v.cells]
        if not cells:
            return self.let()
        var, address = r.choice(cells)
        by_var = address < 256 and self.part != "18F452" and r.random() < 0.5
        if r.random() < 0.5:
            value = self.operand("B", 255)
            if by_var:
                return Seq([Let(self.index, [Const(address)], []), Poke(address, value, self.index)])
            return Poke(address, value)
        dest = self.of_kind("B", readable=False)
        if by_var:
            return Seq([Let(self.index, [Const(address)], []), Peek(dest, address, self.index)])
        return Peek(dest, address)

    def make_array(self, depth, busy):
        r = self.rng
        if not self.arrays:
            return self.let()
        a = r.choice(self.arrays)
        if r.random() < 0.5:
            n = r.randint(1, 3)
            start = r.randint(0, a.size - n)
            values = [self.operand("B", 255) for _ in range(n)]
            if r.random() < 0.5:
                return Seq([Let(self.index, [Const(start)], []), ArrayStore(a, Ref(self.index), values)])
            return ArrayStore(a, Const(start), values)
        i = r.randrange(a.size)
        dest = self.of_kind("B", readable=False)
        if r.random() < 0.5:
            return Seq([Let(self.index, [Const(i)], []), ArrayLoad(dest, a, Ref(self.index))])
        return ArrayLoad(dest, a, Const(i))

    def make_lookup(self, depth, busy):
        r = self.rng
        if self.lookups >= 6:
            return self.let()
        self.lookups += 1
        values = [self.const(255) if r.random() < 0.8 else Ref(self.of_kind("B")) for _ in range(r.randint(2, 6))]
        dest = self.of_kind("B", readable=False)
        kw = r.choice(["LOOKUP", "LOOKDN"])
        if kw == "LOOKUP":
            key = r.randint(0, len(values))
        else:
            key = r.choice([v.value for v in values if isinstance(v, Const)] or [0, 7])
        if r.random() < 0.5:
            return Seq([Let(self.index, [Const(key)], []), Lookup(kw, dest, Ref(self.index), values)])
        return Lookup(kw, dest, Const(key), values)

    def make_convert(self, depth, busy):
        r = self.rng
        arrays = [a for a in self.arrays if a.size >= 5]
        if not arrays:
            return self.let()
        kw = r.choice(["CONDEZ", "CONASC", "BINTOBCD"])
        return Convert(kw, self.of_kind("BW"), r.choice(arrays))

    def make_gosub(self, depth, busy):
        return Gosub(self.rng.choice(list(self.subs)))

    def make_on(self, depth, busy):
        r = self.rng
        targets = [r.choice(list(self.subs)) for _ in range(r.randint(1, 3))]
        return Seq([Let(self.index, [Const(r.randint(0, len(targets)))], []),
                    OnGo(self.index, "GOSUB", targets, None, None)])

    def make_ongoto(self, depth, busy):
        r = self.rng
        targets = [self.branch(False, bare=False) for _ in range(r.randint(1, 3))]
        tag = self.label("OG")
        return Seq([Let(self.index, [Const(r.randint(0, len(targets)))], []),
                    OnGo(self.index, "GOTO", targets, self.branch(False, bare=False), tag)])

    def make_data(self, depth, busy):
        r = self.rng
        label, items = r.choice(self.data)
        count = r.randint(1, min(3, len(items)))
        return ReadData(label, [self.of_kind("B", readable=False) for _ in range(count)])

    def make_eeprom(self, depth, busy):
        r = self.rng
        address = r.randrange(4)
        if r.random() < 0.5:
            return EeWrite(address, self.operand("B", 255))
        return EeRead(address, self.of_kind("B", readable=False))

    # ---- whole programs ------------------------------------------------------------------------
    def program(self, statements=None):
        r, p = self.rng, self.p
        variables = self.variables()
        self.data = [(self.label("TD"), [r.randint(0, 255) for _ in range(r.randint(2, 6))]) for _ in range(3)] \
            if p["data"] else []
        self.subs = {}
        for k in range(r.randint(1, 3)):
            self.subs[self.label("SB")] = [self.sub_statement() for _ in range(r.randint(1, 4))]
        far = {}
        for name, address in zip(self.subs, p["far"]):
            if r.random() < 0.7:
                far[name] = address
        main = [Let(v, [Const(r.randint(0, (1 << (8 * v.width)) - 1))], []) for v in variables if not v.size]
        for a in self.arrays:
            for start in range(0, a.size, 8):
                main.append(ArrayStore(a, Const(start), [Const(r.randint(0, 255)) for _ in range(min(8, a.size - start))]))
        if p["eeprom"]:
            main += [EeWrite(k, Const(r.randint(0, 255))) for k in range(4)]
        main += [self.statement() for _ in range(statements or p["statements"])]
        return Program(self.part, variables, main, self.subs, self.data, far, p["arith32"])

    def sub_statement(self):
        if self.rng.random() < 0.6:
            return self.let(in_sub=True)
        if self.rng.random() < 0.5:
            return self.condition(in_sub=True)
        return self.simple(in_sub=True)
