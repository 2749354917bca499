/*
 * Reads and builds resolved operands of the form kind, bank digits, "~", address, such as "B1~32";
 * the accessors split the address at its first comma.
 */
#include "compiler/core/operand.h"

#include <cctype>
#include <cstdlib>

namespace ky::compiler {

namespace {
bool digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
}  // namespace

std::optional<ResolvedOperand> ParseResolved(std::string_view text) {
  size_t tilde = text.find('~');
  // "B1~32" gives bank 1 and "B12~5" gives bank 12; any other tilde position is unresolved.
  if (tilde != 2 && tilde != 3) return std::nullopt;
  int bank = 0;
  for (size_t i = 1; i < tilde; ++i) {
    if (!digit(text[i])) return std::nullopt;
    bank = bank * 10 + (text[i] - '0');
  }
  return ResolvedOperand{text[0], bank, std::string(text.substr(tilde + 1))};
}

// atoi stops at the comma, so "6,3" gives offset 6.
int ResolvedOperand::offset() const { return std::atoi(address.c_str()); }

std::string ResolvedOperand::withoutBit() const { return address.substr(0, address.find(',')); }

std::string ResolvedOperand::bit() const {
  size_t comma = address.find(',');
  return comma == std::string::npos ? std::string() : address.substr(comma);
}

std::string ResolvedOperand::Format(char kind, int bank, std::string_view address) {
  return std::string(1, kind) + std::to_string(bank) + "~" + std::string(address);
}

}  // namespace ky::compiler
