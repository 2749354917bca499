/*
 * Splits one line of assembler text into label, mnemonic and operands, all as views into the
 * caller's text, and holds the trimming and case helpers those fields need. splitSourceLine cuts
 * the comment off with commentStart, takes a column-1 word as the label and the next
 * blank-delimited word as the mnemonic, then hands the rest to splitOperands. commentStart and
 * splitOperands both track one open quote character, so a ";" or "," inside a literal stays part
 * of the text.
 */
#include "assembler/source_line.h"

#include <cctype>

namespace za {

bool isSymbolChar(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  // The byte goes to std::isalnum as unsigned char, so bytes from 80h are valid input; "?" and "@"
  // are accepted as well.
  return std::isalnum(u) || c == '_' || c == '$' || c == '.' || c == '?' || c == '@' || u >= 0x80;
}

std::string_view trim(std::string_view s) {
  // Only spaces, tabs and carriage returns are stripped from either end; an all-blank string gives
  // an empty view.
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

std::string toLower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

std::string toUpper(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

namespace {

// Where the comment starts, skipping ";" inside '...' or "..." literals.
size_t commentStart(std::string_view s) {
  // An unclosed quote runs to the end of the line, so such a line has no comment at all.
  char quote = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == ';') {
      return i;
    }
  }
  return s.size();
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view takeWord(std::string_view s, size_t& pos) {
  while (pos < s.size() && isBlank(s[pos])) ++pos;
  size_t b = pos;
  while (pos < s.size() && !isBlank(s[pos])) ++pos;
  return s.substr(b, pos - b);
}

}  // namespace

std::vector<std::string_view> splitOperands(std::string_view text) {
  std::vector<std::string_view> out;
  text = trim(text);
  if (text.empty()) return out;
  // depth counts open parentheses, so "(a,b),c" gives the two operands "(a,b)" and "c".
  int depth = 0;
  char quote = 0;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (c == ',' && depth == 0) {
      out.push_back(trim(text.substr(start, i - start)));
      start = i + 1;
    }
  }
  // The text after the last comma is always pushed, so "a," gives "a" and an empty operand.
  out.push_back(trim(text.substr(start)));
  return out;
}

SourceLine splitSourceLine(std::string_view text, int number) {
  SourceLine line;
  line.number = number;
  std::string_view code = text.substr(0, commentStart(text));
  size_t pos = 0;
  // A line that starts with a blank has no label; an empty code part leaves label, mnemonic and
  // operands empty.
  if (!code.empty() && !isBlank(code[0])) {
    // A word in column 1 is a label; "name:" and "name: mnemonic" are accepted too.
    while (pos < code.size() && !isBlank(code[pos]) && code[pos] != ':') ++pos;
    line.label = code.substr(0, pos);
    // Skipping the colon lets "L1:goto X" give the label "L1" and the mnemonic "goto".
    if (pos < code.size() && code[pos] == ':') ++pos;
  }
  line.mnemonic = takeWord(code, pos);
  line.lowerMnemonic = toLower(line.mnemonic);
  line.operandText = trim(code.substr(pos));
  line.operands = splitOperands(line.operandText);
  return line;
}

}  // namespace za
