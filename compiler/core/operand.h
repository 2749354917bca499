// The resolved operand: the form the name resolver gives a variable or register and every later
// phase reads, <kind><bank>~<address>, e.g. "B1~32", "W0~14+1" (byte 1 of a word), "X0~6"
// (a register), "B0~6,3" (a bit), "B0~A_" (a $OLDVAR letter). Parsed and written only here.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace ky::compiler {

struct ResolvedOperand {
  char kind = 'B';      // B byte, W word, D double word, X register (C constant in symbols)
  int bank = 0;         // one or two digits
  std::string address;  // all after "~": offset, "+k", ",bit" or a $OLDVAR name

  // The leading number of the address (0 when it has none).
  int offset() const;
  // The address without ",bit".
  std::string withoutBit() const;
  // The ",bit" part with its comma, or "".
  std::string bit() const;
  std::string text() const { return Format(kind, bank, address); }

  static std::string Format(char kind, int bank, std::string_view address);
};

// Nothing unless the text has the form (the bank of one or two digits).
std::optional<ResolvedOperand> ParseResolved(std::string_view text);
inline bool IsResolved(std::string_view text) { return ParseResolved(text).has_value(); }

// The kind letters a generator may leave in front of a "~" in an output line.
inline bool IsOperandKind(char c) { return c == 'B' || c == 'W' || c == 'D' || c == 'X'; }

}  // namespace ky::compiler
