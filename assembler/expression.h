// Expressions in operands: numbers (decimal, 0..h / ..H hexadecimal, ..B binary, 0x.., 'c'),
// symbols, "$" for the current address, unary - ~ !, and the binary operators
// * / % + - << >> & ^ | with C precedence.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace za {

enum class EvalStatus { Ok, Undefined, SyntaxError, DivideByZero, BadNumber, TooDeep };

// How deep parentheses, unary operators and equates that name equates may nest: each level costs
// stack, and 30000 of them would overflow it.
inline constexpr int kMaxNesting = 256;

struct EvalResult {
  EvalStatus status = EvalStatus::Ok;
  int64_t value = 0;
  std::string detail;  // the undefined name or the offending text
  bool ok() const { return status == EvalStatus::Ok; }
};

// Looks a symbol up by name (as written); nullopt when it has no value (yet).
using SymbolLookup = std::function<std::optional<int64_t>(std::string_view name)>;

EvalResult evaluate(std::string_view text, int64_t currentAddress, const SymbolLookup& lookup);

// A number token on its own ("0FFh", "1010B", "12"); nullopt when the text is not one.
std::optional<int64_t> parseNumber(std::string_view token);

// True when the text is one symbol name and nothing else.
bool isPlainSymbol(std::string_view text);

std::string describe(const EvalResult& r);

}  // namespace za
