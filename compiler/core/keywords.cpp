/*
 * Holds the reserved words in one fixed array, numbered from 1 in array order, together with a
 * hash set built from that array on first use. KeywordAt reads the array by number, and IsKeyword
 * asks the set, so both see the same 188 words. Texts are compared exactly as given, with no case
 * folding, so callers must pass upper-case text.
 */
#include "compiler/core/keywords.h"

#include <algorithm>
#include <array>
#include <unordered_set>

namespace ky::compiler {

namespace {

// clang-format off
constexpr std::array<std::string_view, kKeywordCount> kKeywords = {
    "ADDELAY",  "ADINP",    "ADR",      "AND",      "BINTOASC", "BINTOBCD", "BINTODEC",
    "BITPOS",   "BUFFER",   "BUTTON",   "CALVAL",   "CLOCK",    "CONASC",   "CONDEZ",
    "CURSOFF",  "CURSON",   "CURSOR",   "DATA",     "DEC",      "DELAY",    "DOZE",
    "DTMFOUT",  "ASM",      "ENDASM",   "END",      "ERR",      "EVEN",     "EVEN7",
    "FOR",      "TO",       "NEXT",     "FREQIN",   "GIED",     "GOSUB",    "GOTO",
    "HIGH",     "HL",       "I2CDELAY", "I2CHARDS", "I2CINIT",  "I2CRD",    "I2CREAD",
    "I2CSLAVE", "I2CSP",    "I2CST",    "I2CWR",    "I2CWRITE", "THEN",     "TIMEOUT",
    "ELSE",     "INC",      "INKEY",    "INP",      "INPUT",    "INT",      "INTERRUPT",
    "INTEND",   "INTPROC",  "LCDCLEAR", "LCDDELAY", "LCDINIT",  "LCDREAD",  "LCDWRITE",
    "LET",      "LH",       "LOFREQ",   "LOOKDN",   "LOOKUP",   "LOW",      "MOD",
    "NBLK",     "ODD",      "ODD7",     "ON",       "OR",       "OUTP",     "OUTPUT",
    "PCKEYINP", "PCKEYOUT", "PEEK",     "POKE",     "PRINT",    "PULSIN",   "PULS_IN",
    "PULSOUT",  "PWM",      "RANDOM",   "RCTIME",   "READDATA", "READ",     "REM",
    "RES",      "RESTORE",  "RETURN",   "REVERS",   "ROTL",     "ROTR",     "RW",
    "RXB",      "RXP",      "SCROLL",   "SELFPROG", "SERIN",    "SEROUT",   "SET",
    "SHL",      "SHR",      "SLAVE",    "SLEEP",    "SOFT",     "SOUND",    "STACK",
    "STATUS",   "SWAP",     "TOGGLE",   "TRIS",     "TXB",      "TXDDELAY", "TXP",
    "WAIT",     "WRITE",    "XOR",      "XTAL",     "$CCOFF",   "$CCON",    "$DEBUG",
    "$ELSE",    "$ENDIF",   "$IF",      "$INCLUDE", "$LIST",    "$LRANGE",  "$NCALDEF",
    "$OLDVAR",  "$WDTUSR",  "CLRWDT",   "UPLINES",  "UPLINESX", "LOCATE",   "LCDTYPE",
    "CLK1XTAL", "CLOCK0",   "CLOCK1",   "I2CRDB",   "I2CRDBN",  "I2CWRB",   "CONFIG",
    "PLAY",     "$TRON",    "$TROFF",   "$OSCCON",  "LCDCTRST", "$I2C4X",   "$NOLIBCW",
    "ROTL8",    "ROTR8",    "PRINT_8_16", "VEREZOV", "$PLLON",  "CONF0",    "CONF1",
    "CONF2",    "CONF3",    "CONF4",    "CONF5",    "CONF6",    "CONF7",    "CONF8",
    "CONF9",    "CONF10",   "CONF11",   "CONF12",   "CONF13",   "+",        "-",
    "*",        "/",        "<",        ">",        "<>",       "=",        ">=",
    "<=",       "(",        ")",        "%",        "$",        "#",
};
// clang-format on

// Every token of every statement is checked against the table; a set keeps that cheap.
const std::unordered_set<std::string_view>& keywordSet() {
  // Built once, on the first call, from the array; the views point at string literals that last
  // for the whole program, so the set copies no text and stays valid.
  static const std::unordered_set<std::string_view> set(kKeywords.begin(), kKeywords.end());
  return set;
}

}  // namespace

// Numbers are 1-based: KeywordAt(1) is "ADDELAY" and KeywordAt(188) is "#", while 0, negative
// numbers and anything above 188 return an empty view rather than reading outside the array.
std::string_view KeywordAt(int k) {
  if (k < 1 || k > kKeywordCount) return {};
  return kKeywords[k - 1];
}

// An exact match on the text as passed: "GOTO" is found but "goto" is not, and an empty text is
// never a keyword, since no entry of the array is empty.
bool IsKeyword(std::string_view text) { return keywordSet().count(text) != 0; }

}  // namespace ky::compiler
