#!/usr/bin/env python3
"""Writes a 100,000-line program that both Za_ZUZ16 and gpasm accept: 14-bit core, decimal
numbers, labels in column 1, equates, and comment lines as the compiler writes them between
the statements. Program words stay within the 8192 of a 16F877A."""
import random
import sys

LINES = 100_000
EQUATES = 20_000
INSTRUCTIONS = 7_600

def main(path):
    rnd = random.Random(7)
    out = ["        list p=16f877a, r=dec", "status  equ 3", "pclath  equ 10"]
    for i in range(EQUATES):
        out.append(f"v{i:05d}   equ {32 + i % 80}")
    out.append("        org 0")
    labels = INSTRUCTIONS // 8
    body = []
    forms = [
        lambda: f"        movf    v{rnd.randrange(EQUATES):05d},w",
        lambda: f"        movwf   v{rnd.randrange(EQUATES):05d}",
        lambda: f"        addwf   v{rnd.randrange(EQUATES):05d},f",
        lambda: f"        bsf     v{rnd.randrange(EQUATES):05d},{rnd.randrange(8)}",
        lambda: f"        btfss   status,2",
        lambda: f"        movlw   ({rnd.randrange(200)} + 3) & 255",
        lambda: f"        goto    l{rnd.randrange(labels):04d}",
        lambda: f"        call    l{rnd.randrange(labels):04d}",
        lambda: f"        decfsz  v{rnd.randrange(EQUATES):05d},f",
        lambda: f"        retlw   {rnd.randrange(256)}",
    ]
    for n in range(INSTRUCTIONS):
        if n % 8 == 0:
            body.append(f"l{n // 8:04d}")
        body.append(rnd.choice(forms)())
    comments = LINES - len(out) - len(body) - 1
    per = comments / len(body)
    acc = 0.0
    line_no = 0
    for b in body:
        acc += per
        while acc >= 1:
            acc -= 1
            line_no += 1
            out.append(f";\xf8~\xf8{line_no:05d} LET X = X + {line_no % 97} ' comment text of the statement")
        out.append(b)
    while len(out) < LINES - 1:
        out.append(";")
    out.append("        end")
    with open(path, "w", encoding="cp1252", newline="\r\n") as f:
        f.write("\n".join(out) + "\n")

if __name__ == "__main__":
    main(sys.argv[1])
