// Splitting one line of assembler text into its fields. The compiler writes a label in column 1
// (or nothing), then the mnemonic and its operands; ";" starts a comment outside quotes.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace za {

struct SourceLine {
  int number = 0;                          // 1-based line number in the file
  std::string_view label;                  // without a trailing ":"
  std::string_view mnemonic;               // as written
  std::string lowerMnemonic;               // for table look-up
  std::string_view operandText;            // everything up to the comment, trimmed
  std::vector<std::string_view> operands;  // split at top-level commas, trimmed
};

// Views into `text`, which must outlive the result.
SourceLine splitSourceLine(std::string_view text, int number);

// Splits at commas outside parentheses and quotes; empty text gives no operands.
std::vector<std::string_view> splitOperands(std::string_view text);

std::string_view trim(std::string_view s);
std::string toLower(std::string_view s);
std::string toUpper(std::string_view s);

// Characters that may form a symbol: letters, digits, "_", "$", "." and every byte from 80h
// (the compiler's labels contain B0h, as in "$°END_X").
bool isSymbolChar(char c);

}  // namespace za
