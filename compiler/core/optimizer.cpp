#include "compiler/core/optimizer.h"

#include <algorithm>
#include <array>

namespace ky::compiler {

namespace {

constexpr const char* kMarker = "><";
constexpr size_t kMnemonicColumn = 10;  // 0-based: column 11
constexpr size_t kOperandColumn = 20;   // 0-based: column 21

std::string mnemonic(const std::string& line, size_t n) {
  return line.size() > kMnemonicColumn ? line.substr(kMnemonicColumn, n) : std::string();
}
std::string operandField(const std::string& line) {
  return line.size() > kOperandColumn ? line.substr(kOperandColumn) : std::string();
}
bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
char lastChar(const std::string& s) { return s.empty() ? '\0' : s.back(); }
void commentOut(std::string& line) {
  if (!line.empty()) line[0] = ';';
}

const std::string kBcf5 = "          bcf       status,5";
const std::string kBsf5 = "          bsf       status,5";
const std::string kBcf6 = "          bcf       status,6";
const std::string kBsf6 = "          bsf       status,6";

// "B1~160" left in an operand by a generator: the bank tag goes, the address stays.
void dropBankTag(std::string& line) {
  size_t p = line.find('~');
  if (p == std::string::npos || p < 2) return;
  char kind = line[p - 2];
  if (kind == 'B' || kind == 'D' || kind == 'W' || kind == 'X') line.erase(p - 2, 3);
}

// Rule 3: "movwf A_" then "movf A_,w" reloads what W still holds. The name key is the one to
// three characters before the "," of the destination.
bool reloadsStoredValue(const std::string& line, const std::string& previous) {
  if (mnemonic(line, 4) != "movf" || mnemonic(previous, 5) != "movwf" || lastChar(line) != 'w')
    return false;
  size_t w = line.find('w');  // 0-based; q (1-based) = w, so the separator is line[w - 1]
  if (w < 2) return false;
  size_t keyEnd = w - 1;  // the key ends before the separator
  std::string key = line.substr(keyEnd - 1, 1);
  if (key == "_" && keyEnd >= 2) {
    key = line.substr(keyEnd - 2, 2);
    if (keyEnd >= 3 && line[keyEnd - 3] != ' ') key = line.substr(keyEnd - 3, 3);
  }
  return previous.find(key) != std::string::npos;
}

// Rule 4: after "addwf X,w" (and its kin) a "movf ...X...,w" loads again what was just combined.
bool reloadsCombinedValue(const std::string& line, const std::string& previous) {
  static const char* const kCombining[] = {"addwf", "subwf", "andwf", "iorwf", "xorwf"};
  if (mnemonic(line, 4) != "movf") return false;
  if (std::none_of(std::begin(kCombining), std::end(kCombining),
                   [&](const char* m) { return mnemonic(previous, 5) == m; }))
    return false;
  if (lastChar(previous) != 'w' || lastChar(line) != 'w') return false;
  std::string operand = operandField(previous);
  size_t at = operand.empty() ? std::string::npos : line.find(operand);
  return at != std::string::npos && at > 0;
}

bool unreachableJump(const std::string& line, const std::string& previous) {
  return mnemonic(line, 4) == "goto" && mnemonic(previous, 4) == "goto" &&
         !startsWith(operandField(previous), "$") && !startsWith(line, "$$") &&
         !startsWith(line, "$\xB0") && !startsWith(line, "$_") && !startsWith(previous, ";");
}

bool clrwdtAfterJump(const std::string& line, const std::string& previous, const char* jump) {
  size_t n = std::string(jump).size();
  return mnemonic(line, 6) == "clrwdt" && mnemonic(previous, n) == jump &&
         !startsWith(previous, ";") && startsWith(line, " ");
}

// The window W0 (oldest) .. W3 (the line before L).
void applyRules(CompilerState& s, std::string& line, std::array<std::string, 4>& w) {
  if (line == kBsf5 && w[3] == kBcf5) {
    commentOut(line);
    commentOut(w[3]);
  } else if (line == kBsf6 && w[3] == kBsf5 && w[1] == kBcf6 && w[0] == kBcf5 && mnemonic(w[2], 5) == "movlw") {
    for (std::string* l : {&w[0], &w[1], &w[3], &line}) commentOut(*l);
  } else if (reloadsStoredValue(line, w[3]) || reloadsCombinedValue(line, w[3]) ||
             unreachableJump(line, w[3]) || clrwdtAfterJump(line, w[3], "goto") ||
             clrwdtAfterJump(line, w[3], "retlw")) {
    commentOut(line);
    --s.ProgramWords;
  }
}

}  // namespace

std::vector<std::string> OptimizeOutput(CompilerState& s, const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  out.reserve(lines.size() + 4);
  std::array<std::string, 4> w = {kMarker, kMarker, kMarker, kMarker};
  for (std::string line : lines) {
    std::replace(line.begin(), line.end(), '\t', ' ');
    dropBankTag(line);
    if (!line.empty() && line[0] != ';') applyRules(s, line, w);
    if (w[0] != kMarker) out.push_back(w[0]);
    w = {std::move(w[1]), std::move(w[2]), std::move(w[3]), std::move(line)};
  }
  for (auto& l : w) out.push_back(std::move(l));
  return out;
}

}  // namespace ky::compiler
