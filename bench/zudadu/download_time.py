#!/usr/bin/env python3
"""Download time of Zu_DADU against ky-target (16F877A, real time) and the 9600-baud line bound.

  download_time.py --bin build/bin [--xtal MHZ]

Builds a program that fills the 16F877A (a table of retlw words from 0400h to 1EFFh) twice: once with every
table word changed, once with one constant changed. The chip starts with the first build held in its
loader; Zu_DADU loads the other one. Prints, for both, Zu_DADU's own figures: bytes sent and received
(every byte on the one wire comes back, so "received" is what the line carried), the time, and the
time the line needs for those bytes at 9600 baud.
"""
import argparse
import os
import signal
import subprocess
import sys
import tempfile
import time

PROGRAM = """DEFINE DEVICE = 16F877A, HS_OSC, WDT_OFF
XTAL {xtal}
$SELFPRG 3, 6, 7
DEFINE XV = AUTO
LET XV = {value}
LOOP: SEROUT RB,7,9600,XV
WAIT 20
GOTO LOOP
ASM
 ORG 0400h
{table}ENDASM
"""


def build(bin_dir, folder, value, shift, xtal):
    os.makedirs(folder)
    table = "".join(f" retlw {(k * 7 + shift) & 255}\n" for k in range(0x1F00 - 0x400))
    base = os.path.join(folder, "full")
    with open(base + ".bas", "w", newline="\r\n") as f:
        f.write(PROGRAM.format(value=value, table=table, xtal=xtal))
    out = subprocess.run([os.path.join(bin_dir, "Ky_BAS"), "--console", base], cwd=folder,
                         capture_output=True, text=True, timeout=600)
    if out.returncode != 0:
        sys.exit(f"build failed: {out.stdout}{out.stderr}")
    return base


def download(bin_dir, work, old, new, xtal):
    link = os.path.join(work, "line")
    target = subprocess.Popen([os.path.join(bin_dir, "ky-target"), "--device", "16F877A", "--hex", old + ".HEX",
                               "--xtal", str(xtal), "--hold-loader", "--link", link],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    target.stdout.readline()
    started = time.monotonic()
    out = subprocess.run([os.path.join(bin_dir, "Zu_DADU"), "--console", "--port", link, new],
                         capture_output=True, text=True, timeout=1200, env=dict(os.environ, LANG="C"))
    wall = time.monotonic() - started
    target.send_signal(signal.SIGTERM)
    target.wait(timeout=10)
    target.stdout.close()
    lines = out.stdout.splitlines()
    if out.returncode == 0:
        lines = [l for l in lines if "blocks differ" in l or "bytes sent" in l]
    return out.returncode, wall, lines


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    parser.add_argument("--xtal", type=int, default=4, help="the crystal in MHz (4)")
    args = parser.parse_args()
    bin_dir, xtal = os.path.abspath(args.bin), args.xtal
    with tempfile.TemporaryDirectory() as work:
        first = build(bin_dir, os.path.join(work, "a"), 65, 0, xtal)
        every_word = build(bin_dir, os.path.join(work, "b"), 66, 1, xtal)
        one_line = build(bin_dir, os.path.join(work, "c"), 66, 0, xtal)
        for name, new in (("every word changed", every_word), ("one line changed", one_line)):
            code, wall, lines = download(bin_dir, work, first, new, xtal)
            print(f"{name}: exit {code}, {wall:.1f} s wall")
            for line in lines:
                print("  " + line)


if __name__ == "__main__":
    main()
