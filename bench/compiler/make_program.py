#!/usr/bin/env python3
"""Writes a large BASIC program for timing the compiler: labels, comments, ASM blocks,
conditional parts, continuation lines, directives and, in every eighth block, statements
(assignment with arithmetic, IF, FOR/NEXT, pins), repeated until the line count is reached.
Statements stand in every eighth block only, so that the code still fits the 16F877A's ROM."""
import sys

MAX_LABEL_BLOCKS = 60  # four labels a block; the label table holds 254

def block(i):
    labelled = i < MAX_LABEL_BLOCKS
    return [
        f"L{i}:" if labelled else f"REM block {i}",
        f"REM block {i} {{+}}",
        f"    continued",
        f"' note for block {i}",
        "ASM",
        f"A{i}  movlw {i % 256}" if labelled else f"     movlw {i % 256}",
        "     movwf PORTB",
        "     decfsz COUNT,F ; loop",
        "ENDASM",
        "$IF 1",
        "CLRWDT",
        "$ELSE",
        "REM never",
        "$ENDIF",
        f"B{i}: C{i}: REM two labels" if labelled else "REM two labels",
    ] + (STATEMENTS if i % 8 == 0 else [])

HEADER = ["DEFINE DEVICE 16F877A, HS_OSC, WDT_OFF", "DEFINE COUNT = AUTO",
          "DEFINE TOTAL = AUTO AS WORD", "XTAL 20"]
STATEMENTS = [
    "LET COUNT = COUNT + 1",
    "LET TOTAL = TOTAL + COUNT * 3",
    "IF TOTAL > 1000 THEN LET TOTAL = 0",
    "FOR COUNT = 1 TO 10",
    "HIGH RB,0",
    "NEXT COUNT",
]

def main():
    lines = int(sys.argv[1]) if len(sys.argv) > 1 else 10000
    out = sys.argv[2] if len(sys.argv) > 2 else "BIG.bas"
    program, i = list(HEADER), 0
    while len(program) + len(block(i)) <= lines:
        program += block(i)
        i += 1
    program += ["REM filler"] * (lines - len(program))
    with open(out, "wb") as f:
        f.write(("\r\n".join(program) + "\r\n").encode("cp1252"))

if __name__ == "__main__":
    main()
