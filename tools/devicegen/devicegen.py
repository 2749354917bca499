#!/usr/bin/env python3
"""Writes data/Ky_DOD16.PIC, data/DEFAULT.EQU and data/KY_DOD16.EQU for every supported device.
Parts of the enhanced 14-bit core (12F1xxx/16F1xxx) also get a symbol section in data/ENHANCED.EQU
(their registers, bits and configuration names with gputils' spellings, for programs written in
assembler); those the compiler generates code for are in its files as well.

Register addresses, RAM ranges, ports and configuration bits are read from the gputils processor
headers (/usr/share/gputils/header/pXXX.inc) and linker scripts (/usr/share/gputils/lkr/XXX_g.lkr);
the few facts gputils does not carry (UART and I2C pins, analog pins) are tables below.

Placement of the runtime registers (one rule for every device):
  1. Fixed bytes come first and are never used for anything else: on 12-bit-core devices the TRIS
     shadow of each port lies 10h above the port (RATRIS_ = 15h, RBTRIS_ = 16h ...); on the other
     devices the scratch bytes 68h-6Ch of the serial text output are kept free where they are RAM.
  2. PUPOPW (W saved on interrupt entry, written before the bank is known) takes the highest byte
     of RAM shared by all banks; a device without shared RAM gets the lowest bank-0 byte whose
     counterpart in every other bank is RAM, and that counterpart is reserved as well.
  3. The other runtime registers are placed in bank-0 RAM as groups whose bytes must be
     consecutive, largest group first, each at the top of the smallest free run it fits:
     ARG0..ARG5 (11 bytes: ARG0 to ARG4 two bytes each, ARG5 one; ERG = ARG0, so ERG+2 = ARG1;
     where TRIS shadows split a tiny RAM, three runs ARG0-ARG1, ARG2, ARG3-ARG5), PRTTAB (5),
     datptr_ (2), ERR_, on devices with interrupts PUPOPS, PUPOPF, PUPOPP, TIMERX (18-series
     also PUPOPU, PUPOPB), on self-programming devices APCNT_H, APCNT_L, SPBCNT, brpnt0l..brpnt3h.
     12-bit cores get no PRTTAB, datptr_ or interrupt registers (no interrupts, no DATA, and at
     most 25 bytes of RAM). On 18-series devices, where DEFINE ARITH32 places nothing, the 16-byte
     work area ARITH32 of the 32-bit routines follows, after the other groups so that they keep
     their places.
  4. AUTO block 0 (VARB0..VARE0) is the largest run of bank-0 RAM left free; AUTO blocks 1 to 3
     are the largest free runs of banks 1 to 3 not shared with bank 0, written as the offset in
     the bank + 80h. The blocks overlap neither each other nor a runtime register and are as
     large as the device allows. KY_DOD16.EQU adds the letter variables (A_.., S_..) of the
     $OLDVAR model at the start of AUTO block 0.

Run:  python3 tools/devicegen/devicegen.py [output folder, default data/]
"""
import os
import re
import sys

GPUTILS = "/usr/share/gputils"
RULE = __doc__[__doc__.index("Placement of the runtime"):__doc__.index("Run:  python3")].rstrip()

# The programmer's device table (name, code words, data EEPROM bytes) plus the 18-series devices.
DEVICES = [
    ("16C54", 512, 0), ("16C55", 512, 0), ("16C56", 1024, 0), ("16C57", 2048, 0),
    ("16C71", 1024, 0), ("16C84", 1024, 64), ("16C58", 2048, 0), ("16C53", 512, 0),
    ("16C72", 2048, 0), ("16C73", 4096, 0), ("16C74", 4096, 0), ("16C61", 1024, 0),
    ("16C62", 2048, 0), ("16C64", 2048, 0), ("16C65", 4096, 0), ("16C620", 512, 0),
    ("16C621", 1024, 0), ("16C622", 2048, 0), ("16C63", 4096, 0), ("16C83", 512, 64),
    ("12C508", 512, 0), ("12C509", 1024, 0), ("16C66", 8192, 0), ("16C67", 8192, 0),
    ("16C710", 512, 0), ("16C711", 1024, 0), ("16C62A", 2048, 0), ("16C64A", 2048, 0),
    ("16C65A", 4096, 0), ("16C66A", 8192, 0), ("16C67A", 8192, 0), ("16C73A", 4096, 0),
    ("16C74A", 4096, 0), ("16F83", 512, 64), ("16F84", 1024, 64), ("12C671", 1024, 0),
    ("12C672", 2048, 0), ("16C505", 1024, 0), ("16C554", 512, 0), ("16C556", 1024, 0),
    ("16C558", 2048, 0), ("16C715", 2048, 0), ("16F873", 4096, 128), ("16F874", 4096, 128),
    ("16F876", 8192, 256), ("16F877", 8192, 256), ("16E623", 512, 0), ("16E624", 1024, 0),
    ("16E625", 2048, 0), ("16C76", 8192, 0), ("16C77", 8192, 0), ("12E518", 512, 0),
    ("12E519", 1024, 0), ("12E673", 1024, 0), ("12E674", 2048, 0), ("16F872", 2048, 64),
    ("16F870", 2048, 64), ("16F871", 2048, 64), ("16F627", 1024, 128), ("16F628", 2048, 128),
    ("12F629", 1024, 128), ("12F675", 1024, 128), ("16F873A", 4096, 128),
    ("16F874A", 4096, 128), ("16F876A", 8192, 256), ("16F877A", 8192, 256),
    ("16F818", 1024, 128), ("16F819", 2048, 256), ("16F630", 1024, 128), ("16F676", 1024, 128),
    ("16F87", 4096, 256), ("16F88", 4096, 256), ("16F628A", 2048, 128), ("10F200", 256, 0),
    ("10F202", 512, 0), ("10F204", 256, 0), ("10F206", 512, 0), ("16F737", 4096, 0),
    ("16F747", 4096, 0), ("16F767", 8192, 0), ("16F777", 8192, 0), ("12F508", 512, 0),
    ("12F509", 1024, 0), ("16F54", 512, 0), ("16F57", 2048, 0), ("16F59", 2048, 0),
    ("16F627A", 1024, 128), ("16F648A", 4096, 256), ("12F635", 1024, 128),
    ("12F683", 2048, 256), ("16F636", 2048, 256), ("16F639", 2048, 256), ("16F684", 2048, 256),
    ("16F685", 4096, 256), ("16F687", 2048, 256), ("16F688", 4096, 256), ("16F689", 4096, 256),
    ("16F690", 4096, 256),
    ("18F242", 8192, 256), ("18F252", 16384, 256), ("18F442", 8192, 256),
    ("18F452", 16384, 256), ("18F2520", 16384, 256), ("18F4520", 16384, 256),
    ("16F882", 2048, 128), ("16F883", 4096, 256), ("16F884", 4096, 256), ("16F886", 8192, 256),
    ("16F887", 8192, 256), ("16F913", 4096, 256), ("16F914", 4096, 256), ("16F916", 8192, 256),
    ("16F917", 8192, 256), ("18F2550", 16384, 256), ("18F4550", 16384, 256),
    ("18F2620", 32768, 1024), ("18F4620", 32768, 1024), ("18F2420", 8192, 256),
    ("18F4420", 8192, 256), ("18F14K22", 8192, 256), ("18F26K22", 32768, 1024),
    ("18F46K22", 32768, 1024),
]

# Enhanced 14-bit core (name, code words, data EEPROM bytes); COMPILED_ENHANCED are in the
# compiler's files too.
ENHANCED_DEVICES = [
    ("12F1822", 2048, 256), ("12F1840", 4096, 256), ("16F1503", 2048, 0), ("16F1705", 8192, 0),
    ("16F1709", 8192, 0), ("16F1823", 2048, 256), ("16F1825", 8192, 256), ("16F1827", 4096, 256),
    ("16F1847", 8192, 256), ("16F1938", 16384, 256), ("16F1939", 16384, 256), ("16F1788", 16384, 256),
]
COMPILED_ENHANCED = {"12F1822", "12F1840", "16F1503", "16F1705", "16F1709", "16F1823", "16F1825",
                     "16F1827", "16F1847", "16F1938", "16F1939"}

# Devices gputils does not describe, taken from the nearest part of the same family.
SOURCE_PART = {
    "16C58": "16c58b", "16C53": "16c54", "16C83": "16cr83", "16C66A": "16c66",
    "16C67A": "16c67", "16C556": "16c554", "16E623": "16ce623", "16E624": "16ce624",
    "16E625": "16ce625", "12E518": "12ce518", "12E519": "12ce519", "12E673": "12ce673",
    "12E674": "12ce674",
}

# Hardware UART and MSSP pins (data sheets; gputils names no pin functions).
UART_PINS = [  # (device names, TXD, RXD); every other device with a USART uses RC6 and RC7
    (("16F627", "16F628", "16F627A", "16F628A", "16F648A"), "RB2", "RB1"),
    (("16F87", "16F88"), "RB5", "RB2"),
    (("16F687", "16F689", "16F690"), "RB7", "RB5"),
    (("16F688",), "RC4", "RC5"),
    (("18F14K22",), "RB7", "RB5"),
    (("12F1822", "12F1840"), "RA0", "RA1"),
    (("16F1823", "16F1825"), "RC4", "RC5"),
    (("16F1827", "16F1847"), "RB2", "RB1"),
]
# Parts whose peripheral pins are chosen by peripheral pin select: no fixed UART or SSP pins.
PPS_PARTS = ("16F1705", "16F1709")
I2C_PINS = [  # (device names, SCL, SDA); every other device with an SSP uses RC3 and RC4
    (("16F818", "16F819", "16F87", "16F88"), "RB4", "RB1"),
    (("16F687", "16F689", "16F690", "18F14K22"), "RB6", "RB4"),
    (("16F913", "16F914", "16F916", "16F917"), "RC6", "RC7"),
    (("18F2550", "18F4550"), "RB1", "RB0"),
    (("12F1822", "12F1840"), "RA1", "RA2"),
    (("16F1503", "16F1823", "16F1825"), "RC0", "RC1"),
    (("16F1827", "16F1847"), "RB4", "RB1"),
]
# SPI data out beside the SSP's SCK (= SCL) and SDI (= SDA); every other device uses RC5.
SDO_PINS = [
    (("16F818", "16F819", "16F87", "16F88"), "RB2"),
    (("16F687", "16F689", "16F690", "18F14K22", "18F2550", "18F4550"), "RC7"),
    (("16F913", "16F914", "16F916", "16F917"), "RC4"),
    (("12F1822", "12F1840"), "RA0"),
    (("16F1503", "16F1823", "16F1825"), "RC2"),
    (("16F1827", "16F1847"), "RB2"),
]
# Capture/compare pins, for the parts whose data sheets were checked (CCP1, CCP2).
CCP_PINS = [
    (("16F873", "16F874", "16F876", "16F877", "16F873A", "16F874A", "16F876A", "16F877A"), "RC2", "RC1"),
]

# Analog input pins by family, each port written as letters and bit digits. Names are prefixes
# and the first match counts, so 18F2520 stands before 18F252.
ANALOG_PINS = [
    (("18F2520", "18F2550", "18F2620", "18F2420"), ["RB01234", "RA01235"]),
    (("18F4520", "18F4550", "18F4620", "18F4420"), ["RB01234", "RE012", "RA01235"]),
    (("18F26K22",), ["RB012345", "RC234567", "RA01235"]),
    (("18F46K22",), ["RB012345", "RC234567", "RD01234567", "RE012", "RA01235"]),
    (("16F882", "16F883", "16F886"), ["RB012345", "RA01235"]),
    (("16F884", "16F887"), ["RB012345", "RE012", "RA01235"]),
    (("16F913", "16F916"), ["RA01235"]),
    (("16F914", "16F917"), ["RE012", "RA01235"]),
    (("16C71", "16C710", "16C711", "16C715"), ["RA0123"]),
    (("16C74", "16C77", "16F874", "16F877", "16F871", "18F442", "18F452"), ["RE012", "RA01235"]),
    (("16C72", "16C73", "16C76", "16F873", "16F876", "16F870", "16F872", "18F242", "18F252"),
     ["RA01235"]),
    (("12C67", "12E67", "12F675", "12F683"), ["RA0124"]),
    (("16F676", "16F684", "16F688"), ["RC0123", "RA0124"]),
    (("16F818", "16F819"), ["RA01234"]),
    (("16F88",), ["RB67", "RA01234"]),
    (("16F737", "16F767"), ["RB012345", "RA01235"]),
    (("16F747", "16F777"), ["RB012345", "RE012", "RA01235"]),
    (("16F685", "16F687", "16F689", "16F690", "18F14K22"), ["RB45", "RC012367", "RA0124"]),
]

# Input-only pins (the MCLR pin when it is a port pin), by device name.
INPUT_ONLY = [
    (("12F629", "12F675", "12F683", "12F635", "16F630", "16F676", "16F684", "16F688", "16F636",
      "16F639", "16F685", "16F687", "16F689", "16F690", "18F14K22", "12F1822", "12F1840", "16F1503",
      "16F1705", "16F1709", "16F1823", "16F1825"), "RA3"),
    (("16F1827", "16F1847"), "RA5"),
    (("16F1938", "16F1939"), "RE3"),
    (("16F882", "16F883", "16F884", "16F886", "16F887", "16F913", "16F914", "16F916", "16F917",
      "18F2550", "18F4550", "18F2620", "18F4620", "18F2420", "18F4420", "18F26K22", "18F46K22"),
     "RE3"),
    (("16F627", "16F628", "16F627A", "16F628A", "16F648A", "16F87", "16F88", "16F818", "16F819"),
     "RA5"),
    (("12C508", "12C509", "12F508", "12F509", "12E518", "12E519", "10F200", "10F202", "10F204",
      "10F206", "16C505"), "RB3"),
]

# Serial EEPROM on internal I2C lines (bytes); the programmer's table lists no data memory for them.
SERIAL_EEPROM = {"12E518": 16, "12E519": 16, "12E673": 16, "12E674": 16, "16E623": 128,
                 "16E624": 128, "16E625": 128}

# Oscillator names of the compiler, each with the gputils spellings that mean it.
OSC_NAMES = [
    ("LP_OSC", ["LP_OSC", "FOSC_LP", "OSC_LP"]),
    ("XT_OSC", ["XT_OSC", "FOSC_XT", "OSC_XT", "FOSC_XT_XT"]),
    ("HS_OSC", ["HS_OSC", "FOSC_HS", "OSC_HS", "FOSC_HSHP"]),
    ("HSPLL_OSC", ["HSPLL_OSC", "OSC_HSPLL", "FOSC_HSPLL", "FOSC_HSPLL_HS"]),
    ("RC_OSC", ["RC_OSC", "FOSC_RC", "OSC_RC", "EXTRC_OSC", "OSC_EXTRC", "FOSC_EXTRC",
                "EXTRC", "RC_OSC_CLKOUT", "EXTRC_OSC_CLKOUT", "ER_OSC_CLKOUT", "FOSC_EXTRCCLK",
                "EXTRC_CLKOUT", "FOSC_ERCLK", "EXTRC_OSC_CLKOUTEN", "FOSC_ERCCLKOUT"]),
    ("ERC_OSC", ["EXTRC_OSC_NOCLKOUT", "RC_OSC_NOCLKOUT", "ER_OSC_NOCLKOUT", "FOSC_EXTRCIO",
                 "EXTRC_IO", "EXTRCIO", "FOSC_ERIO", "EXTRC_OSC_RB4EN", "RCIO_OSC", "OSC_RCIO6",
                 "FOSC_RCIO6", "FOSC_ERC"]),
    ("ERCP_OSC", ["EXTRC_OSC_NOCLKOUT", "RC_OSC_NOCLKOUT", "ER_OSC_NOCLKOUT", "FOSC_EXTRCIO",
                  "EXTRC_IO", "EXTRCIO", "FOSC_ERIO", "EXTRC_OSC_RB4EN", "RCIO_OSC", "OSC_RCIO6",
                 "FOSC_RCIO6", "FOSC_ERC"]),
    ("ERCC_OSC", ["EXTRC_OSC_CLKOUT", "RC_OSC_CLKOUT", "ER_OSC_CLKOUT", "FOSC_EXTRCCLK",
                  "EXTRC_CLKOUT", "FOSC_ERCLK", "EXTRC_OSC_CLKOUTEN", "FOSC_ERCCLKOUT"]),
    ("IRC_OSC", ["INTRC_OSC", "INTRC_OSC_NOCLKOUT", "INTOSC_OSC_NOCLKOUT", "FOSC_INTOSCIO",
                 "FOSC_INTRCIO", "INTRC_IO", "INTOSCIO", "OSC_INTRC", "INTRC_OSC_RB4EN",
                 "OSC_INTIO67", "FOSC_INTIO67", "FOSC_INTOSCIO_EC", "FOSC_IRC", "FOSC_INTOSC"]),
    ("IRCP_OSC", ["INTRC_OSC_NOCLKOUT", "INTOSC_OSC_NOCLKOUT", "FOSC_INTOSCIO",
                  "FOSC_INTRCIO", "INTRC_IO", "INTOSCIO", "INTRC_OSC_RB4EN", "OSC_INTIO67",
                  "FOSC_INTIO67", "FOSC_INTOSCIO_EC", "FOSC_IRC", "FOSC_INTOSC"]),
    ("IRCC_OSC", ["INTRC_OSC_CLKOUT", "INTOSC_OSC_CLKOUT", "FOSC_INTOSCCLK", "FOSC_INTRCCLK",
                  "INTRC_CLKOUT", "INTOSC", "INTRC_OSC_CLKOUTEN", "OSC_INTIO7",
                  "FOSC_INTIO7", "FOSC_INTOSC_EC", "FOSC_IRCCLKOUT"]),
    ("EXT_OSC", ["EC_OSC", "FOSC_EC", "OSC_EC", "EXTCLK_OSC", "EXTCLK", "FOSC_ECIO", "ECIO_OSC",
                 "FOSC_EC_EC", "FOSC_ECHP", "FOSC_ECH"]),
]

# Digits the editor's PIC dialog shows for the oscillators offered (key OSC).
DIALOG_OSC_DIGIT = {"LP_OSC": "0", "XT_OSC": "1", "HS_OSC": "2", "RC_OSC": "3", "ERC_OSC": "4",
                    "IRC_OSC": "5"}

# Configuration keys of the device file and the prefixes of their gputils option names; the
# option "<prefix>OFF" is the off state, every other option of the prefixes sets some of the bits.
CONFIG_KEYS = [
    ("WDTEN", ["WDT_", "WDTE_", "WDTEN_"]),
    ("PWRTEN", ["PWRTE_", "PWRT_", "PWRTEN_"]),
    ("MCLRE", ["MCLRE_"]),
    ("CP", ["CP_", "CP0_"]),
    ("CPD", ["CPD_", "DATA_CP_"]),
    ("BODEN", ["BODEN_", "BOREN_", "BOD_", "BOR_"]),
    ("BOREN", ["BOREN_", "BODEN_", "BOD_", "BOR_"]),
    ("BOR4V", ["BOR4V_"]),
    ("IESO", ["IESO_"]),
    ("FCMEN", ["FCMEN_"]),
    ("LVP", ["LVP_"]),
    ("DEBUG", ["DEBUG_"]),
    ("WRT", ["WRT_", "WRT0_"]),
]

# Configuration options some headers spell without an OFF/ON pair (K22: reset pin; 16F88x:
# brown-out at 4.0 V or 2.1 V).
OPTION_ALIASES = {"MCLRE_INTMCLR": "MCLRE_OFF", "MCLRE_EXTMCLR": "MCLRE_ON",
                  "BOR4V_BOR21V": "BOR4V_OFF", "BOR4V_BOR40V": "BOR4V_ON"}

# Register sections whose bit names become symbols (as "register,bit").
BIT_REGISTERS = ["STATUS", "INTCON", "PIR1", "PIE1", "PIR2", "PIE2", "ADCON0", "ADCON1",
                 "TXSTA", "RCSTA", "EECON1", "T1CON", "T2CON", "OPTION_REG", "CMCON", "CMCON0"]

# Statement keywords a predefined name must not take.
KEYWORDS = set("""ADDELAY ADINP ADR AND BINTOASC BINTOBCD BINTODEC BITPOS BUFFER BUTTON CALVAL CLOCK
CONASC CONDEZ CURSOFF CURSON CURSOR DATA DEC DELAY DOZE DTMFOUT ASM ENDASM END ERR EVEN EVEN7 FOR
TO NEXT FREQIN GIED GOSUB GOTO HIGH HL I2CDELAY I2CHARDS I2CINIT I2CRD I2CREAD I2CSLAVE I2CSP
I2CST I2CWR I2CWRITE THEN TIMEOUT ELSE INC INKEY INP INPUT INT INTERRUPT INTEND INTPROC LCDCLEAR
LCDDELAY LCDINIT LCDREAD LCDWRITE LET LH LOFREQ LOOKDN LOOKUP LOW MOD NBLK ODD ODD7 ON OR OUTP
OUTPUT PCKEYINP PCKEYOUT PEEK POKE PRINT PULSIN PULS_IN PULSOUT PWM RANDOM RCTIME READDATA READ
REM RES RESTORE RETURN REVERS ROTL ROTR RW RXB RXP SCROLL SELFPROG SERIN SEROUT SET SHL SHR SLAVE
SLEEP SOFT SOUND STACK STATUS SWAP TOGGLE TRIS TXB TXDDELAY TXP WAIT WRITE XOR XTAL CLRWDT UPLINES
UPLINESX LOCATE LCDTYPE CLK1XTAL CLOCK0 CLOCK1 I2CRDB I2CRDBN I2CWRB CONFIG PLAY LCDCTRST ROTL8
ROTR8 PRINT_8_16 VEREZOV DEFINE OPTION W F""".split()) - {"STATUS"}

RUNTIME_ORDER = ["ERG", "ARG0", "ARG1", "ARG2", "ARG3", "ARG4", "ARG5", "ERR_", "datptr_",
                 "PRTTAB", "PUPOPW", "PUPOPS", "PUPOPF", "PUPOPP", "PUPOPU", "PUPOPB", "TIMERX",
                 "APCNT_H", "APCNT_L", "SPBCNT"]


def starts(name, prefixes):
    return any(name.startswith(p) for p in prefixes)


def is_baseline(name):
    return starts(name, ("12C5", "12E5", "12F5", "16F5", "16C50", "10F20")) or (
        name.startswith("16C5") and len(name) == 5)


def is_18(name):
    return name.startswith("18")


def is_enhanced(name):
    return name[:3] in ("12F", "16F") and name[3:4] == "1" and len(name) == 7


def self_programming(name):
    return is_18(name) or name[2:5] in ("F87", "F81", "F88") or name[2:6] in ("F628", "F648")


# ---------------------------------------------------------------- gputils readers

def read_header(part):
    """Registers {name: addr}, bits [(name, register, bit)], config {word: [(name, value)]}."""
    regs, bits, config = {}, [], {}
    section, words, word = None, {}, None
    with open(f"{GPUTILS}/header/p{part}.inc", encoding="latin-1") as f:
        for line in f:
            m = re.match(r";-----\s*(.*?)\s*-{3,}", line)
            if m:
                title = m.group(1)
                if title.startswith("Bank"):
                    continue  # bank headings inside the register list
                section = title
                if title.endswith("Options"):
                    key = title.split()[0]          # CONFIG, CONFIG1, CONFIG1H ...
                    word = words.get("_" + key, words.get("_CONFIG"))
                continue
            m = re.match(r"(\w+)\s+EQU\s+H'([0-9A-Fa-f]+)'", line)
            if not m:
                continue
            name, value = m.group(1), int(m.group(2), 16)
            if section and section.endswith("Options"):
                name = name.upper()
            if name.startswith("_CONFIG"):
                words[name] = value
            elif section == "Register Files":
                regs.setdefault(name, value)
            elif section and section.endswith(" Bits"):
                bits.append((name, section[:-5], value))
            elif section and section.endswith("Options") and word is not None:
                name = re.sub(r"_\d[HL]$", "", name.lstrip("_")).upper()  # 18-series: _WDT_ON_2H
                name = OPTION_ALIASES.get(name, name)
                config.setdefault(word, []).append((name, value))
    return regs, bits, config


def read_linker(part):
    """RAM ranges: [(start, end, kind)] with kind 'own', 'shared' or 'mirror', and on 18-series
    parts 'access' for the access RAM (also counted as 'own')."""
    ranges = []
    with open(f"{GPUTILS}/lkr/{part}_g.lkr", encoding="latin-1") as f:
        for line in f:
            m = re.match(r"\s*(DATABANK|SHAREBANK|ACCESSBANK)\s+NAME=(\S+)\s+START=(\S+)\s+END=(\S+)(.*)",
                         line)
            if not m or m.group(2).startswith("sfr") or m.group(2) == "accesssfr":
                continue
            start, end = int(m.group(3), 16), int(m.group(4), 16)
            if m.group(1) == "SHAREBANK":
                kind = "mirror" if "PROTECTED" in m.group(5) else "shared"
            else:
                kind = "own"
            if m.group(1) == "ACCESSBANK":
                ranges.append((start, end, "access"))
            ranges.append((start, end, kind))
    return ranges


# ---------------------------------------------------------------- device model

def old_port_pins(name, letter):
    """Pin counts of the oldest parts, whose headers name no port bits (data sheets)."""
    if letter == "A":
        return 5 if name in ("16C84", "16C61") else 6
    return 3 if letter == "E" else 8


class Device:
    def __init__(self, name, rom, eeprom):
        self.name, self.rom, self.eeprom = name, rom, eeprom
        self.part = SOURCE_PART.get(name, name.lower())
        self.regs, self.bits, self.config = read_header(self.part)
        self.ram = read_linker(self.part)
        self.baseline, self.series18, self.enhanced = is_baseline(name), is_18(name), is_enhanced(name)
        self.bank_size = 0x20 if self.baseline else 0x100 if self.series18 else 0x80
        self.symbols = {}        # runtime name -> address
        self.blocks = {}         # bank -> (start, end) absolute
        self.port_bits = {}      # slot letter -> the bits the port has
        self.ports = self.find_ports()
        # 18-series: the access bank's RAM ends at 80h, or at 60h where the SFRs begin at F60h (K22)
        access = [e for _, e, kind in self.ram if kind == "access"]
        self.access_end = max(access) + 1 if access else 0x80

    def find_ports(self):
        """[(slot letter, register address, pin count, is GPIO)]"""
        ports = []
        for letter in "ABCDE":
            addr = self.regs.get("PORT" + letter)
            if addr is None:
                continue
            pins = {b for n, r, b in self.bits if r == "PORT" + letter and re.fullmatch(f"R{letter}\\d", n)}
            # a port may lack its low bits (28-pin parts: RE3 alone, the reset pin)
            count = max(pins) + 1 if pins else old_port_pins(self.name, letter)
            ports.append((letter, addr, count, False))
            self.port_bits[letter] = sorted(pins) if pins else list(range(count))
        if "GPIO" in self.regs:
            addr = self.regs["GPIO"]
            pins = {b for n, r, b in self.bits if r == "GPIO" and re.fullmatch(r"GP\d", n)}
            ports.append(("A" if addr == 5 else "B", addr, len(pins), True))
            self.port_bits[ports[-1][0]] = sorted(pins)
        return ports

    def ram_bytes(self, kinds):
        out = set()
        for start, end, kind in self.ram:
            if kind in kinds:
                out.update(range(start, end + 1))
        return out


def runs(addresses):
    """Consecutive runs [(start, end)] of a set of addresses."""
    out, start, prev = [], None, None
    for a in sorted(addresses):
        if start is None or a != prev + 1:
            if start is not None:
                out.append((start, prev))
            start = a
        prev = a
    if start is not None:
        out.append((start, prev))
    return out


def place_group(free, size):
    """Top of the smallest free run that holds `size` bytes; the bytes leave `free`."""
    fitting = [(e - s + 1, -e, s, e) for s, e in runs(free) if e - s + 1 >= size]
    if not fitting:
        return None
    _, _, s, e = min(fitting)
    addr = e - size + 1
    free.difference_update(range(addr, e + 1))
    return addr


def runtime_groups(dev):
    groups = [("ARG0", 11), ("PRTTAB", 5), ("datptr_", 2), ("ERR_", 1)]
    if dev.baseline:
        # No DATA (error 59) on 12-bit cores, and PRTTAB would take a fifth of their RAM.
        groups = [g for g in groups if g[0] not in ("PRTTAB", "datptr_")]
    else:
        groups += [("PUPOPS", 1), ("PUPOPF", 1), ("PUPOPP", 1), ("TIMERX", 1)]
        if dev.series18:
            groups += [("PUPOPU", 1), ("PUPOPB", 1)]
    if self_programming(dev.name):
        groups += [("APCNT_H", 1), ("APCNT_L", 1), ("SPBCNT", 1)]
        groups += [(f"brpnt{i}{hl}", 1) for i in range(4) for hl in "lh"]
    return sorted(groups, key=lambda g: -g[1])  # stable: equal sizes keep their order


def place_runtime(dev):
    bs = dev.bank_size
    own_and_shared = dev.ram_bytes({"own", "shared"})
    bank0 = {a for a in own_and_shared if a < bs}
    if dev.series18:
        # Bank-0 addresses below 80h are reached through the access bank: where it ends earlier,
        # those bytes would be SFRs, so nothing is placed there.
        bank0 -= set(range(dev.access_end, 0x80))
    reserved = set()
    if dev.baseline:
        for letter, addr, _, gpio in dev.ports:
            shadow = addr + 0x10
            if shadow not in bank0:
                sys.exit(f"{dev.name}: TRIS shadow {shadow:X}h is not RAM")
            slot = "R" + letter
            dev.symbols[slot + "TRIS_"] = shadow
            reserved.add(shadow)
    else:
        reserved |= {a for a in range(0x68, 0x6D) if a in bank0}
    free0 = bank0 - reserved
    other_free = {a for a in own_and_shared if a >= bs} - dev.ram_bytes({"shared"})
    if not dev.baseline:
        place_pupopw(dev, free0, other_free)
    for name, size in runtime_groups(dev):
        if name == "ARG0":
            place_arguments(dev, free0)
            continue
        addr = place_group(free0, size)
        if addr is None:
            sys.exit(f"{dev.name}: no room for {name}")
        dev.symbols[name] = addr
    if dev.series18:
        addr = place_group(free0, 16)
        if addr is None or addr + 16 > dev.access_end:
            sys.exit(f"{dev.name}: no room for ARITH32 in the access bank")
        dev.symbols["ARITH32"] = addr
    choose_blocks(dev, free0, other_free)


def place_arguments(dev, free0):
    """ARG0..ARG5 as one run; where TRIS shadows split a tiny RAM, as the runs the routines need:
    ARG0-ARG1 (ERG to ERG+3), ARG2, and ARG3-ARG5 (the digit string of the decimal routines)."""
    addr = place_group(free0, 11)
    if addr is not None:
        parts = {"ARG0": addr, "ARG2": addr + 4, "ARG3": addr + 6}
    else:
        parts = {name: place_group(free0, size) for name, size in (("ARG3", 5), ("ARG0", 4), ("ARG2", 2))}
        if None in parts.values():
            sys.exit(f"{dev.name}: no room for the argument registers")
    dev.symbols.update({"ERG": parts["ARG0"], "ARG0": parts["ARG0"], "ARG1": parts["ARG0"] + 2,
                        "ARG2": parts["ARG2"], "ARG3": parts["ARG3"], "ARG4": parts["ARG3"] + 2,
                        "ARG5": parts["ARG3"] + 4})


def place_pupopw(dev, free0, other_free):
    """PUPOPW is written before the bank is known: it must be the same byte in every bank."""
    shared = dev.ram_bytes({"shared"}) & free0
    if shared or dev.series18:
        pool = shared if shared else {a for a in free0 if a < dev.access_end}  # 18-series: access RAM
        addr = max(pool)
        free0.discard(addr)
        dev.symbols["PUPOPW"] = addr
        return
    bs = dev.bank_size
    banks = {a // bs for a in other_free}
    for addr in sorted(free0):  # the lowest such byte keeps both banks' free RAM in one piece
        twins = [b * bs + addr for b in banks]
        if all(t in other_free for t in twins):
            free0.discard(addr)
            other_free.difference_update(twins)
            dev.symbols["PUPOPW"] = addr
            return
    if not banks:
        addr = max(free0)
        free0.discard(addr)
        dev.symbols["PUPOPW"] = addr
        return
    sys.exit(f"{dev.name}: no byte for PUPOPW in every bank")


def largest_run(addresses):
    best = None
    for s, e in runs(addresses):
        if best is None or e - s > best[1] - best[0]:
            best = (s, e)
    return best


def choose_blocks(dev, free0, other_free):
    bs = dev.bank_size
    block0 = largest_run(free0)
    if block0:
        dev.blocks[0] = block0
    for bank in range(1, 4):
        run = largest_run({a for a in other_free if a // bs == bank})
        if run:
            dev.blocks[bank] = run


# ---------------------------------------------------------------- derived facts

def find_bit(dev, register, names):
    for n, r, b in dev.bits:
        if r == register and n in names:
            return b
    return None


def config_options(dev):
    """{key: (mask, word address, active-low)} for the keys the device has."""
    words = sorted(dev.config)
    out = {}
    for key, prefixes in CONFIG_KEYS:
        for index, word in enumerate(words):
            family = [(n, v) for n, v in dev.config[word] if starts(n, prefixes)]
            off = next((v for n, v in family if n in [p + "OFF" for p in prefixes]), None)
            if off is None:
                continue
            mask = 0
            for _, v in family:
                mask |= v ^ off
            if mask == 0:
                continue
            # The "on" state: ON or ALL when named so, else the option changing the most bits.
            on = next((v for n, v in family if n in [p + s for p in prefixes for s in ("ON", "ALL")]),
                      max((v for _, v in family), key=lambda v: bin(v ^ off).count("1")))
            out[key] = (mask, config_word_address(dev, index, word), (on & mask) == 0)
            break
    return out


def config_word_address(dev, index, word):
    if dev.series18:
        return word
    return 0x2007 + min(index, 1)  # 12-bit cores keep their word at FFFh; the compiler calls it 2007h


def oscillators(dev):
    """(mask, [(name, value)]) of the first configuration word; 18-series parts keep their
    oscillator in CONFIG1H, the compiler's CONF1."""
    if not dev.config:
        return 0, []
    word = 0x300001 if dev.series18 else sorted(dev.config)[0]
    options = dict(dev.config.get(word, []))
    found = []
    for ours, theirs in OSC_NAMES:
        value = next((options[n] for n in theirs if n in options), None)
        if value is not None:
            found.append((ours, value))
    if not found:
        return 0, []
    mask = 0
    for _, v in found:
        for _, w in found:
            mask |= v ^ w
    mask &= 0xFF
    # A part with a single oscillator (10F20x: internal RC only) has no bits for it, but the
    # name is still the part's own: listed with an empty mask it is taken and changes nothing.
    return (mask, [(n, v & mask) for n, v in found]) if mask or len(found) == 1 else (0, [])


def analog_selects(dev):
    """[(device-file key, address)] of the registers that switch pins between analog and digital.
    The K22 parts have one per port: ANSELA and ANSELB serve as ANSEL and ANSELH, the others
    keep their names."""
    if "ANSEL" in dev.regs:
        return [(k, dev.regs[k]) for k in ("ANSEL", "ANSELH") if k in dev.regs]
    if "ANSELA" not in dev.regs:
        return []
    out = [("ANSEL", dev.regs["ANSELA"])]
    if "ANSELB" in dev.regs:
        out.append(("ANSELH", dev.regs["ANSELB"]))
    return out + [("ANSEL" + p, dev.regs["ANSEL" + p]) for p in "CDE" if "ANSEL" + p in dev.regs]


def hex_field(value):
    """Digits-as-hexadecimal when the number has no letters, else the "$" form."""
    text = f"{value:04X}"
    return text if text.isdigit() else "$" + text


def hexval(value):
    """A register value as the device files write it: a leading digit and an H suffix."""
    return f"0{value:X}H"


def uart_pins(dev):
    if "TXSTA" not in dev.regs or dev.name in PPS_PARTS:
        return None
    return next(((tx, rx) for names, tx, rx in UART_PINS if dev.name in names), ("RC6", "RC7"))


def i2c_pins(dev):
    if ("SSPCON" not in dev.regs and "SSPCON1" not in dev.regs) or dev.name in PPS_PARTS:
        return None
    return next(((scl, sda) for names, scl, sda in I2C_PINS if dev.name in names), ("RC3", "RC4"))


def analog_pins(dev):
    if "ADCON0" not in dev.regs:
        return []
    if dev.enhanced:
        # every analog pin has its ANSx bit in ANSELx; later ports first, as the table writes them
        out = []
        for letter in "EDCBA":
            bits = sorted(b for n, r, b in dev.bits if r == "ANSEL" + letter and re.fullmatch(r"ANS" + letter + r"\d", n))
            if bits:
                out.append("R" + letter + "".join(str(b) for b in bits))
        return out
    for prefixes, pins in ANALOG_PINS:
        if starts(dev.name, prefixes):
            return pins
    sys.exit(f"{dev.name}: analog pins unknown")


def comparator_kind(dev):
    if "CMCON" not in dev.regs and "CMCON0" not in dev.regs:
        return 0
    if dev.name.startswith("10F20"):
        return 1
    if find_bit(dev, "CMCON", {"C2OUT"}) is not None or find_bit(dev, "CMCON0", {"C2OUT"}) is not None:
        return 2
    return 3


def erase_block(dev):
    if dev.series18:
        return 64
    if dev.name[2:] in ("F873A", "F874A", "F876A", "F877A", "F818", "F819", "F87", "F88"):
        return 32
    return None


def ad_layout(dev):
    """(bits, channel mask, go bit, clock register, clock mask) or None."""
    if "ADCON0" not in dev.regs:
        return None
    bits = 10 if "ADRESH" in dev.regs else 8
    chs = 0
    for n, r, b in dev.bits:
        if r == "ADCON0" and re.fullmatch(r"CHS\d", n):
            chs |= 1 << b
    go = find_bit(dev, "ADCON0", {"GO_DONE", "GO", "GO_NOT_DONE", "NOT_DONE"})
    # The register holding most of the clock-select bits (18F452 keeps ADCS2 apart in ADCON1).
    masks = {}
    for n, r, b in dev.bits:
        if re.fullmatch(r"ADCS\d", n) and r in ("ADCON0", "ADCON1", "ADCON2", "ANSEL"):
            masks[r] = masks.get(r, 0) | 1 << b
    clock_reg = max(masks, key=lambda r: bin(masks[r]).count("1"), default="ADCON0")
    return bits, chs, go, clock_reg, masks.get(clock_reg, 0)


# ---------------------------------------------------------------- writers

def definition_section(dev, oldvar_letters):
    lines = [":" + dev.name]
    add = lines.append
    add(f"ROM {dev.rom}")
    page = 512 if dev.baseline else dev.rom if dev.series18 else 2048
    add(f"PAGE {page}")
    if erase_block(dev):
        add(f"ERASE {erase_block(dev)}")
    sizes = {b: e - s + 1 for b, (s, e) in dev.blocks.items()}
    add(f"RAM {sizes.get(0, 0)}")
    for bank in (1, 2, 3):
        add(f"RAM{bank} {sizes.get(bank, 0)}")
    n8, n16 = oldvar_letters
    add(f"VAR8 A-{chr(ord('A') + n8 - 1)}")
    if n16:
        add(f"VAR16 S-{chr(ord('S') + n16 - 1)}")
    for bank, (s, e) in sorted(dev.blocks.items()):
        offset = 0 if bank == 0 else 0x80 - bank * dev.bank_size
        add(f"VARB{bank} {s + offset:02X}")
        add(f"VARE{bank} {e + offset:02X}")
    add("FILE " + ",".join(f"{file_bound(s)}-{file_bound(e)}" for s, e in runs(dev.ram_bytes({"own", "shared"}))))
    for letter, _, pins, gpio in dev.ports:
        add(f"I/O R{letter}{pins}" + (" GP" if gpio else ""))
        add(f"DIGITAL R{letter}" + "".join(str(i) for i in dev.port_bits[letter]))
    for names, pin in INPUT_ONLY:
        if dev.name in names:
            add(f"INP {pin}")
    uart = uart_pins(dev)
    if uart:
        add(f"TXD {uart[0]}")
        add(f"RXD {uart[1]}")
    i2c = i2c_pins(dev)
    if i2c:
        add(f"SCL {i2c[0]}")
        add(f"SDA {i2c[1]}")
    for key in ("TMR1L", "TMR1H"):
        if key in dev.regs:
            add(f"{key} {dev.regs[key]:02X}")
    if "TMR2" in dev.regs and not dev.series18:
        add(f"TMR2 {dev.regs['TMR2']:02X}")
    ccp = next(((c1, c2) for names, c1, c2 in CCP_PINS if dev.name in names), None)
    if ccp:
        add(f"CCP1 {ccp[0]}")
        add(f"CCP2 {ccp[1]}")
    if i2c:
        add(f"SCK {i2c[0]}")
        add(f"SDI {i2c[1]}")
        add("SDO " + next((pin for names, pin in SDO_PINS if dev.name in names), "RC5"))
    eeprom_lines(dev, add)
    if "OSCCAL" in dev.regs:
        add("OSCCAL")
    for key, addr in analog_selects(dev):
        add(f"{key} {addr:02X}")
    oscillator_lines(dev, add)
    config_lines(dev, add)
    peripheral_lines(dev, add)
    add(":")
    return lines


def file_bound(value):
    """A FILE bound: hexadecimal, with a leading 0 when it would begin with a letter."""
    text = f"{value:02X}"
    return text if text[0].isdigit() else "0" + text


def eeprom_lines(dev, add):
    add(f"EERAM {dev.eeprom or SERIAL_EEPROM.get(dev.name, 0)}")
    # the enhanced core names the data register EEDATL
    for key, regs in (("EEDTA", ("EEDATA", "EEDATL")), ("EEADR", ("EEADR",)), ("EECON1", ("EECON1",)),
                      ("EECON2", ("EECON2",))):
        reg = next((r for r in regs if r in dev.regs), None)
        if reg and dev.eeprom:
            add(f"{key} {dev.regs[reg]:02X}")


def oscillator_lines(dev, add):
    mask, options = oscillators(dev)
    if not options:
        return
    if mask:  # the PIC dialog offers a choice only where there is one
        add("OSC " + "".join(sorted({DIALOG_OSC_DIGIT[n] for n, _ in options if n in DIALOG_OSC_DIGIT})))
    add(f"OSCMASK {mask:02X}")
    # Longer names first: IRC_OSC contains RC_OSC and EXT_OSC contains XT_OSC, so a reader that
    # looks for a name within a text meets the longer one first.
    for name, value in sorted(options, key=lambda o: -len(o[0])):
        field = str(value) if value <= 9 else f"${value:X}"
        add(f"OSC{name.split('_')[0]} {field} {name}")


def config_lines(dev, add):
    options = config_options(dev)
    for key, _ in CONFIG_KEYS:
        if key not in options:
            # BODEN is also the dialog's sign of a brown-out reset: leave it out when absent.
            if key != "BODEN":
                add(f"{key} 0000 2007")
            continue
        mask, word, active_low = options[key]
        add(f"{key} {hex_field(mask)} {word:X}" + (" /" if active_low else ""))
    if "PWRTEN" in options:
        add("PWRTE")
    if "MCLRE" in options:
        add("MCLR_IO 1")
    if dev.baseline and ("GPIO" in dev.regs):
        add("GPWU")
        add("GPPU")
    elif not dev.series18:
        add("RBPU")


def peripheral_lines(dev, add):
    add(f"COMP {comparator_kind(dev)}")
    # The start-up code writes VRCON with bank 1 selected; elsewhere it would hit another register.
    vrcon = dev.regs.get("VRCON", dev.regs.get("CVRCON"))
    add(f"VRCON {vrcon:02X}" if vrcon and 0x80 <= vrcon < 0x100 else "VRCON 0")
    ad = ad_layout(dev)
    if ad is None:
        add("ADBIT 0")
        return
    bits, chs, go, clock_reg, clock_mask = ad
    add(f"ADBIT {bits}")
    add(f"ADCHSM {chs:02X}")
    add(f"ADGO {go}")
    add(f"ADCSXREG {clock_reg}")
    add(f"ADCSXM {clock_mask:02X}")
    add(f"ADCFG {ad_family(dev)}")
    for pins in analog_pins(dev):
        add(f"ANALOG   {pins}")


def ad_family(dev):
    """The PIC dialog's A/D family: 0 ANSEL pattern, 1 four RA inputs, 2/3 RA with RE (8/10 bits),
    4 inputs on RB too."""
    if analog_selects(dev):
        return 0
    pins = analog_pins(dev)
    if pins == ["RA0123"]:
        return 1
    if any(p.startswith("RB") for p in pins):
        return 4
    return 3 if ad_layout(dev)[0] == 10 else 2  # a missing RE matches any RE pattern


def register_symbols(dev):
    """(name, address) of the device registers, with the names the compiler's output uses."""
    out = {}
    for name, addr in dev.regs.items():
        if name in ("W", "F", "WREG") and not dev.series18:
            continue
        out[name] = addr
    aliases = [("INDIRECT", ["INDF", "INDF0"]), ("PC", ["PCL"]), ("RTCC", ["TMR0", "TMR0L"]),
               ("OSCCAL_", ["OSCCAL"]), ("EEDTA", ["EEDATA", "EEDATL"]), ("FSR", ["FSR0L"]),
               ("INDF", ["INDF0"]),
               ("CMCON", ["CMCON0"]), ("VRCON", ["CVRCON"]), ("ANSEL", ["ANSELA"]),
               ("ANSELH", ["ANSELB"]),
               ("OPTION_R", [] if dev.baseline or dev.series18 else ["OPTION_REG"])]
    for alias, targets in aliases:
        if alias in out:
            continue
        for t in targets:
            if t in dev.regs:
                out[alias] = dev.regs[t]
                break
    return out


def bit_symbols(dev, taken):
    out = []
    seen = set(taken)
    renamed = {"RD": "RD_", "WR": "WR_"}
    for name, register, bit in dev.bits:
        if register not in BIT_REGISTERS or register not in dev.regs:
            continue
        name = renamed.get(name, name) if register == "EECON1" else name
        if (len(name) < 2 or name in KEYWORDS or name in seen or re.fullmatch(r"R[A-E]\d*", name)
                or not re.fullmatch(r"[A-Z][A-Z0-9_]*", name)):
            continue
        seen.add(name)
        out.append((name, dev.regs[register], bit))
    # The runtime writes the older bit names; newer headers spell some of them differently.
    by_name = {n: (a, b) for n, a, b in out}
    for alias, target in (("T0IE", "TMR0IE"), ("T0IF", "TMR0IF"), ("GIE", "GIEH"), ("PEIE", "GIEL"),
                          ("GO_DONE", "GO"), ("GO_DONE", "GO_NOT_DONE")):
        if alias not in seen and target in by_name:
            seen.add(alias)
            out.append((alias, *by_name[target]))
    return out


def config_byte_lines(dev):
    count = 14 if dev.series18 else 4 if len(dev.config) > 1 else 2
    return [f"{'CONF' + str(n):<10}EQU       0FFH" for n in range(count)]


def equ(name, value, bit=None):
    text = f"{name:<9} EQU       {hexval(value)}"
    return text + (f",{bit}" if bit is not None else "")


def symbol_section(dev, letters=None):
    lines = [":" + dev.name]
    lines += config_byte_lines(dev)
    regs = register_symbols(dev)
    for name, addr in sorted(regs.items(), key=lambda kv: (kv[1], kv[0])):
        lines.append(equ(name, addr))
    # Generated code names the ports RA..RE (e.g. "jnb RB,4"), so the assembler must know them.
    if not dev.series18:
        for letter, addr in sorted({(letter, addr) for letter, addr, _, _ in dev.ports}):
            lines.append(equ("R" + letter, addr))
    for name, addr, bit in bit_symbols(dev, set(regs) | set(dev.symbols)):
        lines.append(equ(name, addr, bit))
    lines.append(";runtime registers")
    order = {n: i for i, n in enumerate(RUNTIME_ORDER)}
    for name, addr in sorted(dev.symbols.items(), key=lambda kv: (order.get(kv[0], 99), kv[0])):
        lines.append(equ(name, addr))
    if letters:
        lines.append(";variables of the letter model")
        lines += letters
    lines.append(":")
    return lines


def enhanced_symbol_section(dev):
    """Registers, bits of every register, CONFIG1/CONFIG2 and their options, all with gputils'
    names (no RA..RE: RD is EECON1's read bit there), so that a program reads as under gpasm."""
    lines = [":" + dev.name]
    regs = {name: addr for name, addr in dev.regs.items() if name not in ("W", "F")}
    for name, addr in sorted(regs.items(), key=lambda kv: (kv[1], kv[0])):
        lines.append(equ(name, addr))
    seen = set(regs)
    for name, register, bit in dev.bits:
        if register in dev.regs and name not in seen and re.fullmatch(r"[A-Z][A-Z0-9_]*", name):
            seen.add(name)
            lines.append(equ(name, dev.regs[register], bit))
    for word in sorted(dev.config):
        lines.append(equ(f"_CONFIG{word - 0x8006}", word))
        for name, value in dev.config[word]:
            if "_" + name not in seen:
                seen.add("_" + name)
                lines.append(equ("_" + name, value))
    lines.append(":")
    return lines


def oldvar_letters(dev):
    """Letters A.. (bytes) and S.. (words) at the start of AUTO block 0, as many as fit."""
    s, e = dev.blocks.get(0, (0, -1))
    size = e - s + 1
    n8 = max(1, min(16, size))
    n16 = max(0, min(8, (size - n8) // 2))
    if n16 == 0 and size >= 3:
        n8, n16 = size - 2, 1
        n8 = min(n8, 16)
    lines = []
    addr = s
    for i in range(n8):
        lines.append(equ(chr(ord("A") + i) + "_", addr))
        addr += 1
    for i in range(n16):
        lines.append(equ(chr(ord("S") + i) + "_", addr))
        addr += 2
    return (n8, n16), lines


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "data")
    header = [";device definitions of the Ky suite, written by tools/devicegen/devicegen.py",
              ";from the gputils processor headers and linker scripts; do not edit by hand", ";"]
    header += [";" + line for line in RULE.splitlines()] + [""]
    pic, default, oldvar, enhanced = list(header), list(header), list(header), list(header[:3])
    for name, rom, eeprom in ENHANCED_DEVICES:
        enhanced += enhanced_symbol_section(Device(name, rom, eeprom)) + [""]
    compiled = DEVICES + [d for d in ENHANCED_DEVICES if d[0] in COMPILED_ENHANCED]
    for name, rom, eeprom in compiled:
        dev = Device(name, rom, eeprom)
        place_runtime(dev)
        counts, letters = oldvar_letters(dev)
        pic += definition_section(dev, counts) + [""]
        default += symbol_section(dev) + [""]
        oldvar += symbol_section(dev, letters) + [""]
    for file_name, lines in (("Ky_DOD16.PIC", pic), ("DEFAULT.EQU", default), ("KY_DOD16.EQU", oldvar),
                             ("ENHANCED.EQU", enhanced)):
        with open(os.path.join(out, file_name), "w", encoding="cp1252", newline="\r\n") as f:
            f.write("\n".join(lines) + "\n")
    print(f"{len(DEVICES) + len(COMPILED_ENHANCED)} devices and {len(ENHANCED_DEVICES)} enhanced-core symbol sections written to "
          f"{os.path.normpath(out)}")


if __name__ == "__main__":
    main()
