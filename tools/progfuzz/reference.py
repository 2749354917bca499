"""The language's statements as values: each one renders itself as BASIC lines and carries itself
out on a model of the program's memory. The model follows the language's definitions of each
result (widths, wrap-around, the error flag, division by zero), never the generated code, so a
difference between it and a run on the simulated chip is a fault of one of the two.
"""


class Undecided(Exception):
    """The model cannot tell the result (a branch or an index depends on an unknown value)."""


class Var:
    """A variable: kind B, W or D, an array of bytes when size is set. Its cells are the keys of
    its bytes in the model: real RAM addresses for variables at explicit addresses (PEEK and POKE
    reach them), (name, k) for those placed by AUTO."""

    def __init__(self, name, kind, address=None, size=None):
        self.name, self.kind, self.address, self.size = name, kind, address, size
        count = size or {"B": 1, "W": 2, "D": 4}[kind]
        self.cells = [address + k if address is not None else (name, k) for k in range(count)]

    @property
    def width(self):
        return {"B": 1, "W": 2, "D": 4}[self.kind]

    def define(self):
        if self.address is not None:
            return f"DEFINE {self.name} = ${self.address:X}" + {"B": "", "W": " AS WORD", "D": " AS DWORD"}[self.kind]
        if self.size:
            return f"DEFINE {self.name} = AUTO ({self.size})"
        return f"DEFINE {self.name} = AUTO" + {"B": "", "W": " AS WORD", "D": " AS DWORD"}[self.kind]


class State:
    def __init__(self, data=(), data_labels=None, wrong_rule=None):
        self.cells = {}
        self.flag = 0  # bit 7 of the runtime flags; the program starts with ERR 0
        self.eeprom = {}
        self.data = list(data)
        self.data_labels = data_labels or {}
        self.datptr = 0
        self.subs = {}
        self.steps = 0
        self.wrong_rule = wrong_rule
        self.twelve = False

    def get(self, var, offset=0, width=None):
        width = width or var.width
        value = 0
        for k in range(width):
            byte = self.cells.get(var.cells[offset + k])
            if byte is None:
                return None
            value |= byte << (8 * k)
        return value

    def put(self, var, value, offset=0, width=None):
        width = width or var.width
        for k in range(width):
            self.cells[var.cells[offset + k]] = None if value is None else (value >> (8 * k)) & 255

    def tick(self):
        self.steps += 1
        if self.steps > 200000:
            raise Undecided("the model ran too long")


def known(*values):
    if any(v is None for v in values):
        raise Undecided("a value the statement depends on is unknown")
    return values[0] if len(values) == 1 else values


# ---- operands --------------------------------------------------------------------------------
class Const:
    def __init__(self, value, style="dec"):
        self.value, self.style = value, style

    def text(self):
        if self.style == "hex":
            return f"${self.value:X}"
        if self.style == "bin" and self.value < 256:
            return "%" + format(self.value, "b")
        return str(self.value)

    def width(self):
        return 1 if self.value < 256 else 2 if self.value < 65536 else 4

    def value_in(self, st):
        return self.value


class Ref:
    def __init__(self, var):
        self.var = var

    def text(self):
        return self.var.name

    def width(self):
        return self.var.width

    def value_in(self, st):
        return st.get(self.var)


# ---- arithmetic ------------------------------------------------------------------------------
MASK = {1: 0xFF, 2: 0xFFFF, 4: 0xFFFFFFFF}


def operate(st, op, a, b, width):
    """One operation at the expression's width; returns (value, flag) where flag is bit 7 of the
    runtime flags after it (st.flag when the operation leaves it alone, None when unknown)."""
    if a is None or b is None:
        return None, None if op in ("+", "-", "*", "/", "MOD") else st.flag
    m = MASK[width]
    if op == "+":
        return (a + b) & m, 1 if a + b > m else 0
    if op == "-":
        if st.wrong_rule == "reversed-subtraction":
            return (b - a) & m, 1 if b < a else 0
        return (a - b) & m, 1 if a < b else 0
    if op == "*":
        product = a * b
        return product & m, (1 if product > m else 0) if width == 2 else None
    if op in ("/", "MOD"):
        if b == 0:
            if width == 4:
                return None, None
            return (m if op == "/" else a), 0
        return (a // b if op == "/" else a % b), 0 if width == 2 else None
    if op == "AND":
        return a & b, st.flag
    if op == "OR":
        return a | b, st.flag
    if op == "XOR":
        return a ^ b, st.flag
    raise ValueError(op)


def expression_width(dest_width, operands, operators):
    """The width an expression is computed at: 32 bits for a double-word destination, 16 for a
    word destination, multiplication, division, MOD or any 16-bit operand; otherwise 8."""
    if dest_width == 4:
        return 4
    if dest_width == 2 or any(o in ("*", "/", "MOD") for o in operators) or any(x.width() > 1 for x in operands):
        return 2
    return 1


def left_to_right(st, operands, operators, width):
    """An expression's value at its width, each operation on the result so far; the runtime
    flag follows every operation."""
    value = operands[0].value_in(st)
    if value is not None:
        value &= MASK[width]
    for op, x in zip(operators, operands[1:]):
        right = x.value_in(st)
        if right is not None:
            right &= MASK[width]
        value, st.flag = operate(st, op, value, right, width)
    return value


class Let:
    """LET dest = a op b op c ... (left to right, no precedence)."""

    def __init__(self, dest, operands, operators, keyword=True):
        self.dest, self.operands, self.operators, self.keyword = dest, operands, operators, keyword

    def text(self):
        parts = [self.operands[0].text()]
        for op, x in zip(self.operators, self.operands[1:]):
            parts += [op, x.text()]
        return ("LET " if self.keyword else "") + f"{self.dest.name} = " + " ".join(parts)

    def lines(self):
        return [self.text()]

    def run(self, st):
        st.tick()
        if not self.operators:
            value = self.operands[0].value_in(st)
            st.put(self.dest, None if value is None else value & MASK[self.dest.width])
            return
        width = expression_width(self.dest.width, self.operands, self.operators)
        if self.folded(st.twelve):
            # two constants on the byte path are added up by the compiler: the flag stays
            a, b = self.operands[0].value, self.operands[1].value
            value, _ = operate(st, self.operators[0], a, b, 1)
            st.put(self.dest, value)
            return
        value = left_to_right(st, self.operands, self.operators, width)
        st.put(self.dest, None if value is None else value & MASK[self.dest.width])

    def folded(self, twelve):
        return (len(self.operators) == 1 and all(isinstance(x, Const) and x.value < 256 for x in self.operands)
                and self.dest.width == 1 and self.operators[0] in ("+", "-", "AND", "OR", "XOR")
                and not (twelve and self.operators[0] in ("+", "-")))

    def simpler(self):
        if self.operators:
            yield Let(self.dest, self.operands[:-1], self.operators[:-1], self.keyword)
            if len(self.operators) > 1:
                yield Let(self.dest, self.operands[:1] + self.operands[2:], self.operators[1:], self.keyword)


class Simple:
    """A statement on one variable: INC, DEC, SHL, SHR, ROTL, ROTR, ROTL8, ROTR8, SWAP."""

    def __init__(self, keyword, var):
        self.keyword, self.var = keyword, var

    def text(self):
        return f"{self.keyword} {self.var.name}"

    def lines(self):
        return [self.text()]

    def run(self, st):
        st.tick()
        v = st.get(self.var)
        if v is None:
            # one unknown byte moves into the others (a shift, a carry): none is known after
            st.put(self.var, None)
            return
        bits = 8 * self.var.width
        m = (1 << bits) - 1
        k = self.keyword
        if k == "INC":
            v = (v + 1) & m
        elif k == "DEC":
            v = (v - 1) & m
        elif k == "SHL":
            v = (v << 1) & m
        elif k == "SHR":
            v >>= 1
        elif k in ("ROTL", "ROTL8"):
            v = ((v << 1) | (v >> (bits - 1))) & m
        elif k in ("ROTR", "ROTR8"):
            v = (v >> 1) | ((v & 1) << (bits - 1))
        elif k == "SWAP":
            v = ((v << 4) | (v >> 4)) & 0xFF
        st.put(self.var, v)


class ErrRead:
    def __init__(self, var):
        self.var = var

    def text(self):
        return f"ERR {self.var.name}"

    def lines(self):
        return [self.text()]

    def run(self, st):
        st.tick()
        st.put(self.var, None if st.flag is None else st.flag << 7)


class ErrSet:
    def __init__(self, value):
        self.value = value

    def lines(self):
        return [f"ERR {self.value}"]

    def run(self, st):
        st.flag = self.value >> 7


class Seq:
    """Statements that only make sense together (an index set before its use); shrunk as one."""

    def __init__(self, parts):
        self.parts = parts

    def lines(self):
        return [line for p in self.parts for line in p.lines()]

    def run(self, st):
        for p in self.parts:
            p.run(st)


class ArrayStore:
    """LET ARR(index) = v0, v1, ... (consecutive elements from the index on)."""

    def __init__(self, array, index, values):
        self.array, self.index, self.values = array, index, values

    def lines(self):
        return [f"LET {self.array.name}({self.index.text()}) = " + ", ".join(v.text() for v in self.values)]

    def run(self, st):
        st.tick()
        i = known(self.index.value_in(st))
        if i + len(self.values) > self.array.size:
            raise Undecided("index beyond the array")
        for k, v in enumerate(self.values):
            value = v.value_in(st)
            st.put(self.array, None if value is None else value & 255, offset=i + k, width=1)


class ArrayLoad:
    def __init__(self, dest, array, index):
        self.dest, self.array, self.index = dest, array, index

    def lines(self):
        return [f"LET {self.dest.name} = {self.array.name}({self.index.text()})"]

    def run(self, st):
        st.tick()
        i = known(self.index.value_in(st))
        if i >= self.array.size:
            raise Undecided("index beyond the array")
        st.put(self.dest, st.get(self.array, offset=i, width=1))


COMPARE = {"=": lambda a, b: a == b, "<>": lambda a, b: a != b, "<": lambda a, b: a < b,
           ">": lambda a, b: a > b, "<=": lambda a, b: a <= b, ">=": lambda a, b: a >= b}


class If:
    """IF left op right THEN stmt [ELSE stmt]; left may be a byte expression."""

    def __init__(self, left, op, right, then, otherwise=None, bit=None):
        self.left, self.op, self.right, self.then, self.otherwise, self.bit = left, op, right, then, otherwise, bit

    def condition_text(self):
        if self.bit is not None:
            sep = "." if self.bit < 8 else " "  # a bit above 7 of a word is named after a blank
            return f"{self.left.text()}{sep}{self.bit} = {self.right.text()}"
        return f"{self.left.text()} {self.op} {self.right.text()}"

    def lines(self):
        text = f"IF {self.condition_text()} THEN {self.then.text()}"
        if self.otherwise:
            text += f" ELSE {self.otherwise.text()}"
        return [text]

    def run(self, st):
        st.tick()
        if self.bit is not None:
            v = known(self.left.value_in(st))
            taken = ((v >> self.bit) & 1) == self.right.value
        else:
            if isinstance(self.left, Expr):
                a = self.left.evaluate(st) & 0xFF
            else:
                a = self.left.value_in(st)
            b = self.right.value_in(st)
            a, b = known(a, b)
            taken = COMPARE[self.op](a, b)
            width = max(self.left.width(), self.right.width())
            zero_test = self.op in ("=", "<>") and isinstance(self.right, Const) and self.right.value == 0
            if width > 1 and not zero_test:
                st.flag = 1 if b < a else 0  # the 16- and 32-bit compare subtracts left from right
        branch = self.then if taken else self.otherwise
        if branch:
            branch.run(st)

    def simpler(self):
        if self.otherwise:
            yield If(self.left, self.op, self.right, self.then, None, self.bit)


class Expr:
    """A byte expression on the left of a comparison."""

    def __init__(self, operands, operators):
        self.operands, self.operators = operands, operators

    def text(self):
        parts = [self.operands[0].text()]
        for op, x in zip(self.operators, self.operands[1:]):
            parts += [op, x.text()]
        return " ".join(parts)

    def width(self):
        return 1

    def evaluate(self, st):
        value = known(self.operands[0].value_in(st)) & 0xFF
        for op, x in zip(self.operators, self.operands[1:]):
            value, st.flag = operate(st, op, value, known(x.value_in(st)) & 0xFF, 1)
        return value


class EndExpr(Expr):
    """A loop end given as an expression: computed once, after the start value is stored, at the
    control variable's width."""

    def compute(self, st, width):
        return known(left_to_right(st, self.operands, self.operators, width))


class For:
    """FOR var = start TO end [+ n | - n] ... NEXT var: the body runs for each value from start
    to the limit, read again at each NEXT (an end expression only once, at FOR), counting up
    through the wrap-around."""

    def __init__(self, var, start, end, offset, body):
        self.var, self.start, self.end, self.offset, self.body = var, start, end, offset, body

    def lines(self):
        tail = "" if not self.offset else f" {'+' if self.offset > 0 else '-'} {abs(self.offset)}"
        out = [f"FOR {self.var.name} = {self.start.text()} TO {self.end.text()}{tail}"]
        for s in self.body:
            out += s.lines()
        return out + [f"NEXT {self.var.name}"]

    def run(self, st):
        st.tick()
        m = MASK[self.var.width]
        st.put(self.var, self.start.value_in(st) & m)
        computed = self.end.compute(st, self.var.width) if isinstance(self.end, EndExpr) else None
        while True:
            for s in self.body:
                s.run(st)
            before = known(st.get(self.var))
            limit = computed if computed is not None else known(self.end.value_in(st))
            if isinstance(self.end, Ref):
                limit = (limit + self.offset) & m
            st.put(self.var, (before + 1) & m)
            st.tick()
            if before == limit:
                return


class Gosub:
    def __init__(self, label):
        self.label = label

    def text(self):
        return f"GOSUB {self.label}"

    def lines(self):
        return [self.text()]

    def run(self, st):
        st.tick()
        for s in st.subs[self.label]:
            s.run(st)


class OnGo:
    """ON var GOTO/GOSUB labels: value k takes the k-th target, a value past the last goes on."""

    def __init__(self, var, kind, targets, fallthrough, tag):
        self.var, self.kind, self.targets, self.fallthrough, self.tag = var, kind, targets, fallthrough, tag

    def lines(self):
        if self.kind == "GOSUB":
            return [f"ON {self.var.name} GOSUB " + " ".join(self.targets)]
        names = [f"{self.tag}_{k}" for k in range(len(self.targets))]
        out = [f"ON {self.var.name} GOTO " + " ".join(names)] + self.fallthrough.lines() + [f"GOTO {self.tag}_E"]
        for name, stmt in zip(names, self.targets):
            out += [f"{name}:"] + stmt.lines() + [f"GOTO {self.tag}_E"]
        return out + [f"{self.tag}_E:"]

    def run(self, st):
        st.tick()
        k = known(st.get(self.var))
        if self.kind == "GOSUB":
            if k < len(self.targets):
                Gosub(self.targets[k]).run(st)
        elif k < len(self.targets):
            self.targets[k].run(st)
        else:
            self.fallthrough.run(st)


class BitPos:
    def __init__(self, dest, bitvar):
        self.dest, self.bitvar = dest, bitvar

    def lines(self):
        return [f"BITPOS {self.dest.name} {self.bitvar.name}"]

    def run(self, st):
        st.tick()
        bit = known(st.get(self.bitvar))
        mask = 1 << (bit & 7)
        if self.dest.width == 1:
            st.put(self.dest, mask)
        else:
            st.put(self.dest, mask, offset=1 if bit & 8 else 0, width=1)


class Poke:
    def __init__(self, address, value, address_var=None):
        self.address, self.value, self.address_var = address, value, address_var

    def lines(self):
        where = self.address_var.name if self.address_var else str(self.address)
        return [f"POKE {where} {self.value.text()}"]

    def run(self, st):
        st.tick()
        st.cells[self.address] = None if self.value.value_in(st) is None else self.value.value_in(st) & 255


class Peek:
    def __init__(self, dest, address, address_var=None):
        self.dest, self.address, self.address_var = dest, address, address_var

    def lines(self):
        where = self.address_var.name if self.address_var else str(self.address)
        return [f"PEEK {self.dest.name} {where}"]

    def run(self, st):
        st.tick()
        st.put(self.dest, st.cells.get(self.address))


class ReadData:
    def __init__(self, label, targets):
        self.label, self.targets = label, targets

    def lines(self):
        return [f"RESTORE {self.label}", "READDATA " + " ".join(v.name for v in self.targets)]

    def run(self, st):
        st.tick()
        st.datptr = st.data_labels[self.label]
        for v in self.targets:
            st.put(v, st.data[st.datptr], width=1)
            st.datptr += 1


class Lookup:
    def __init__(self, keyword, dest, key, values):
        self.keyword, self.dest, self.key, self.values = keyword, dest, key, values

    def lines(self):
        return [f"{self.keyword} {self.dest.name} {self.key.text()} " + " ".join(v.text() for v in self.values)]

    def run(self, st):
        st.tick()
        key = known(self.key.value_in(st))
        values = [v.value_in(st) for v in self.values]
        if self.keyword == "LOOKUP":
            if key < len(values):
                st.put(self.dest, values[key], width=1)
        else:
            for k, v in enumerate(values):
                if known(v) == key:
                    st.put(self.dest, k, width=1)
                    break


class Convert:
    """CONDEZ, CONASC and BINTOBCD of a byte or word into the bytes of an array, least
    significant digit first."""

    def __init__(self, keyword, source, dest):
        self.keyword, self.source, self.dest = keyword, source, dest

    def lines(self):
        return [f"{self.keyword} {self.source.name} {self.dest.name}"]

    def run(self, st):
        st.tick()
        v = st.get(self.source)
        count = 3 if self.source.width == 1 else 5
        if self.keyword == "BINTOBCD":
            for k in range(5):
                st.put(self.dest, 0, offset=k, width=1)
            if v is None:
                for k in range(5):
                    st.put(self.dest, None, offset=k, width=1)
                return
            digits = [int(c) for c in reversed(f"{v:010d}")]
            for k in range((count + 1) // 2):
                st.put(self.dest, digits[2 * k] | (digits[2 * k + 1] << 4), offset=k, width=1)
            return
        if v is None:
            for k in range(count):
                st.put(self.dest, None, offset=k, width=1)
            return
        text = f"{v:5d}"  # five places, leading zeros as blanks
        for k in range(count):
            c = text[4 - k]
            if self.keyword == "CONDEZ":
                st.put(self.dest, 0 if c == " " else int(c), offset=k, width=1)
            else:
                st.put(self.dest, ord(c), offset=k, width=1)


class EeWrite:
    def __init__(self, address, value):
        self.address, self.value = address, value

    def lines(self):
        return [f"WRITE {self.address} {self.value.text()}"]

    def run(self, st):
        st.tick()
        st.eeprom[self.address] = self.value.value_in(st)


class EeRead:
    def __init__(self, address, dest):
        self.address, self.dest = address, dest

    def lines(self):
        return [f"READ {self.address} {self.dest.name}"]

    def run(self, st):
        st.tick()
        st.put(self.dest, st.eeprom.get(self.address))


def children(stmt):
    """The statement lists inside a statement, for the shrinker."""
    if isinstance(stmt, For):
        return [stmt.body]
    if isinstance(stmt, Seq):
        return [stmt.parts]
    return []
