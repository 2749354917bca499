/*
 * Builds a table from upper-cased names to addresses, read from an assembler listing and a
 * compiler symbol file, and resolves names with an optional "+offset", or plain numbers. The
 * device name comes from the listing header, and `realAddress` folds banked addresses by it.
 * `readListing` must therefore run before `readTds` for the tds entries to be folded. Listing
 * entries overwrite earlier ones, while tds entries never replace a name already present.
 */
#include "simulator/engine/symbols.h"

#include <cctype>
#include <charconv>
#include <fstream>
#include <regex>

#include "common/deviceclass.h"

namespace ky::sim {

namespace {

constexpr uint32_t kBankSize = 128;

// Accepts decimal, "0x20", "$20" and "20h", all giving 32. A sign, trailing text, a bare "$" or
// "0x" gives nothing.
std::optional<uint32_t> number(const std::string& text) {
  if (text.empty()) return std::nullopt;
  int base = 10;
  std::string digits = text;
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    base = 16;
    digits = digits.substr(2);
  } else if (digits[0] == '$') {
    base = 16;
    digits = digits.substr(1);
  } else if (digits.size() > 1 && (digits.back() == 'h' || digits.back() == 'H')) {
    base = 16;
    digits.pop_back();
  }
  uint32_t value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty()) return std::nullopt;
  return value;
}

std::string chomp(std::string line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  return line;
}

}  // namespace

std::string Symbols::upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The listing and the symbol file give a banked name as bank * 128 + offset; on 12-bit cores the
// offset already holds the bank bits (bank 1 of a 12F509 is 30h-3Fh).
uint32_t Symbols::realAddress(uint32_t listed) const {
  // Example: a listed 0xB0 (bank 1, offset 30h) on a baseline part gives 0xB0 & 0x7F = 0x30; other
  // parts keep 0xB0.
  if (IsBaselineDevice(m_device) && listed >= kBankSize) return listed & 0x7F;
  return listed;
}

bool Symbols::readListing(const std::string& lstPath) {
  std::ifstream in(lstPath, std::ios::binary);
  if (!in) return false;
  static const std::regex kHeader(R"(Za_ZUZ16 listing of .*, device (\S+))");
  // Groups: the name, L for a label or = for an equate, four hex digits, and an optional digit
  // after a comma. Only equates go through `realAddress`, since labels are program addresses.
  static const std::regex kSymbol(R"((\S+)\s+([L=]) ([0-9A-F]{4})(?:,(\d))?)");
  bool inSymbols = false;
  std::string line;
  std::smatch m;
  while (std::getline(in, line)) {
    line = chomp(line);
    if (std::regex_search(line, m, kHeader)) m_device = m[1];
    // Lines before the SYMBOLS line are never read as symbols.
    if (line == "SYMBOLS") {
      inSymbols = true;
      continue;
    }
    if (!inSymbols || !std::regex_match(line, m, kSymbol)) continue;
    uint32_t value = static_cast<uint32_t>(std::stoul(m[3], nullptr, 16));
    m_values[upper(m[1])] = m[2] == "=" ? realAddress(value) : value;
  }
  return true;
}

// NAME~B1~32 lines (bank 1, offset 32) name what the listing lacks; ~C~ lines are constants.
void Symbols::readTds(const std::string& tdsPath) {
  std::ifstream in(tdsPath, std::ios::binary);
  std::string line;
  // Only B, W, D or X kinds match, so ~C~ constant lines are skipped, and anything after a comma
  // is ignored.
  static const std::regex kLine(R"(([^~]+)~[BWDX](\d+)~(\d+)(?:,.*)?)");
  std::smatch m;
  while (std::getline(in, line)) {
    line = chomp(line);
    if (!std::regex_match(line, m, kLine)) continue;
    // Example: NAME~B1~32 gives 1 * 128 + 32 = 160, which is 32 on a baseline part and 160
    // elsewhere.
    uint32_t address = static_cast<uint32_t>(std::stoul(m[2]) * kBankSize + std::stoul(m[3]));
    // `emplace` keeps the listing's value when both files name the same symbol.
    m_values.emplace(upper(m[1]), realAddress(address));
  }
}

std::optional<uint32_t> Symbols::address(const std::string& text) const {
  std::string name = text, offset;
  // Only the first '+' splits: "ARG1+1" becomes ARG1 plus 1, and "$20+2" resolves to 34.
  if (size_t plus = text.find('+'); plus != std::string::npos) {
    name = text.substr(0, plus);
    offset = text.substr(plus + 1);
  }
  auto trim = [](std::string& s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.erase(0, 1);
  };
  trim(name);
  trim(offset);
  uint32_t add = 0;
  if (!offset.empty()) {
    auto n = number(offset);
    if (!n) return std::nullopt;
    add = *n;
  }
  // A known name wins over reading the text as a number, so a symbol spelled like "20h" is looked
  // up first.
  if (auto it = m_values.find(upper(name)); it != m_values.end()) return it->second + add;
  if (auto n = number(name)) return *n + add;
  return std::nullopt;
}

}  // namespace ky::sim
