/*
 * Keeps the editor's text rules as stateless functions on byte strings: word bounds by separator,
 * distance to the next tab stop, forward search, caret placement for a block move, and prefix
 * matching over the statement list. The only shared data is the symbol list, built once on first
 * call. Callers may therefore use the functions in any order.
 */
#include "editor/core/editing.h"

#include <algorithm>
#include <cctype>

namespace ky::tav {

namespace {

bool isSeparator(char c) {
  // clang-format off
  switch (c) {
    case '\t': case '\n': case '\r': case ' ': case '(': case ',': case '.': case ':': case ';':
      return true;
    default:
      return false;
  }
  // clang-format on
}

// The cast to unsigned char keeps bytes of 80h and up from reaching toupper as negative values.
char up(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

}  // namespace

// (column + 1) % 10 is the distance past the last stop: column 14 gives 10 - 5 = 5 blanks, landing
// on column 19 from 0, which is stop 20.
int blanksToTabStop(int column) { return 10 - ((column + 1) % 10); }

Range wordAt(std::string_view text, size_t pos) {
  // A pos past the end is clamped; a pos on a separator gives the word ending there, or an empty
  // range between two separators.
  pos = std::min(pos, text.size());
  size_t start = pos, end = pos;
  while (start > 0 && !isSeparator(text[start - 1])) --start;
  while (end < text.size() && !isSeparator(text[end])) ++end;
  return {start, end};
}

Range wordBefore(std::string_view text, size_t pos) {
  Range r = wordAt(text, pos);
  // The end is cut to pos, so only the typed part of a word is completed.
  return {r.start, std::min(pos, text.size())};
}

Range blankDelimitedWordAt(std::string_view text, size_t pos) {
  pos = std::min(pos, text.size());
  size_t start = pos, end = pos;
  while (start > 0 && text[start - 1] != ' ') --start;
  while (end < text.size() && text[end] != ' ') ++end;
  return {start, end};
}

std::optional<size_t> findForward(std::string_view text, std::string_view needle, size_t from,
                                  bool matchCase) {
  // An empty needle never matches; from equal to the text size is accepted and simply finds
  // nothing.
  if (needle.empty() || from > text.size()) return std::nullopt;
  auto same = [matchCase](char a, char b) { return matchCase ? a == b : up(a) == up(b); };
  auto it = std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), needle.begin(),
                        needle.end(), same);
  if (it == text.end()) return std::nullopt;
  return static_cast<size_t>(it - text.begin());
}

std::optional<size_t> caretAfterCut(size_t blockStart, size_t blockLength, size_t caret) {
  // Block 10 with length 5: caret 8 stays 8, caret 12 is inside, caret 15 becomes 10 and caret 20
  // becomes 15.
  if (caret <= blockStart) return caret;
  if (caret < blockStart + blockLength) return std::nullopt;
  return caret - blockLength;
}

const std::vector<std::string>& autoCompleteSymbols() {
  // clang-format off
  static const std::vector<std::string> symbols = {
      "AdDelay",  "AdInp",    "ASM",      "BinToAsc", "BinToBcd", "BitPos",   "CalVal",
      "Clock",    "Clock1",   "ClrWdt",   "Config",   "Cursoff",  "Curson",   "Data",
      "Dec",      "Delay",    "Doze",     "DTMFout",  "EEData",   "Else",     "End",
      "ENDASM",   "Err",      "For",      "Freqin",   "Gosub",    "Goto",     "High",
      "I2cDelay", "I2cHards", "I2cInit",  "I2cRd",    "I2cRdB",   "I2cRdBN",  "I2cRead",
      "I2cSlave", "I2cSp",    "I2cSt",    "I2cWr",    "I2cWrB",   "I2cWrite", "If",
      "Inc",      "Inkey",    "Inp",      "Input",    "Interrupt", "INTEND",  "INTPROC",
      "LcdClear", "LcdDelay", "LcdInit",  "LcdType",  "LcdWrite", "Let",      "Locate",
      "LoFreq",   "LookDn",   "LookUp",   "Low",      "On",       "Outp",     "Output",
      "Peek",     "Poke",     "Print",    "PulsIn",   "Puls_In",  "PulsOut",  "Pwm",
      "Random",   "RcTime",   "Read",     "ReadData", "Rem",      "Res",      "Restore",
      "Return",   "Revers",   "SelfProg", "SerIn",    "SerOut",   "Set",      "Sleep",
      "Sound",    "Swap",     "Then",     "Toggle",   "To",       "TxdDelay", "Tris",
      "Wait",     "Write"};
  // clang-format on
  return symbols;
}

std::vector<std::string> completionsFor(std::string_view word, const std::vector<std::string>& symbols) {
  std::vector<std::string> hits;
  for (const auto& s : symbols) {
    // A symbol shorter than the word cannot start with it; an empty word matches every symbol.
    if (s.size() < word.size()) continue;
    bool match = true;
    for (size_t i = 0; i < word.size() && match; ++i) match = up(s[i]) == up(word[i]);
    if (match) hits.push_back(s);
  }
  // A sorted list box compares without regard to case.
  std::sort(hits.begin(), hits.end(), [](const std::string& a, const std::string& b) {
    // Order ignores case: "Input" comes before "INTEND" because P < T, whereas plain byte order
    // would put "INTEND" first since 'N' < 'n'.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return up(x) < up(y); });
  });
  return hits;
}

}  // namespace ky::tav
