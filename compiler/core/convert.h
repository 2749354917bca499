// Number and bit-pattern texts as the generators need them in operands.
#pragma once
#include <cstdint>
#include <string>
#include <utility>

#include "compiler/core/state.h"

namespace ky::compiler {

std::string BitMaskLiteral(int bit);                  // 3 -> "00001000B"
std::string InvertBitText(const std::string& bits);   // "0010B" -> "1101B"
std::string BinaryToDecimal(CompilerState& s, const std::string& text);  // "%101" -> "5"
std::string HexToDecimal(const std::string& text);    // "$FF" -> "255"
std::string HexByteText(int value);                   // 171 -> "AB"
std::pair<uint16_t, uint16_t> DecimalToWords(const std::string& digits);  // low, high halves
// The value of a decimal text; error 17 and -1 when it is no number.
int64_t ParseNumber(CompilerState& s, const std::string& text);
// A decimal, "$" hexadecimal or "%" binary literal; error 17 and -1 when it is none of them.
int64_t LiteralValue(CompilerState& s, const std::string& text);

}  // namespace ky::compiler
