#!/usr/bin/env python3
"""Writes a large BASIC program for timing the compiler: labels, comments, ASM blocks,
conditional parts, continuation lines and directives, repeated until the line count is reached.
Only constructs the compiler already translates are used, so the run measures both passes."""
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
    ]

def main():
    lines = int(sys.argv[1]) if len(sys.argv) > 1 else 10000
    out = sys.argv[2] if len(sys.argv) > 2 else "BIG.bas"
    program, i = [], 0
    while len(program) + len(block(i)) <= lines:
        program += block(i)
        i += 1
    program += ["REM filler"] * (lines - len(program))
    with open(out, "wb") as f:
        f.write(("\r\n".join(program) + "\r\n").encode("cp1252"))

if __name__ == "__main__":
    main()
