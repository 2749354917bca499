// Number and bit-pattern texts as the generators need them in operands.
#pragma once
#include <cstdint>
#include <string>
#include <utility>

#include "compiler/core/state.h"

namespace ky::compiler {

// "0123" -> true; "", "12a", "$1F" -> false
bool AllDigits(const std::string& text);
std::string BitMaskLiteral(int bit);                                      // 3 -> "00001000B"
std::string InvertBitText(const std::string& bits);                       // "0010B" -> "1101B"
std::string BinaryToDecimal(CompilerState& s, const std::string& text);   // "%101" -> "5"
std::string HexToDecimal(const std::string& text);                        // "$FF" -> "255"
std::string HexByteText(int value);                                       // 171 -> "AB"
std::pair<uint16_t, uint16_t> DecimalToWords(const std::string& digits);  // low, high halves
// "B0~6" or "X0~6" -> "RB" (registers 5..9 are the ports RA..RE); "" for anything else.
// Register address of port 'A'..'E' on every core: RA = 5 ... RE = 9, and back ('\0' if none).
constexpr int PortAddress(char port) { return 5 + (port - 'A'); }
// 18-series parts: PORTx at F80h + n and its latch LATx at F89h + n, the offset in bank 15.
constexpr int kEighteenPortBank = 15;
constexpr int EighteenPortOffset(char port, bool latch) { return 0x80 + (port - 'A') + (latch ? 9 : 0); }
// `base` is the address of port A: 5, or 0Ch on the enhanced 14-bit core.
constexpr char PortAtAddress(int address, int base = PortAddress('A')) {
  return address >= base && address <= base + 4 ? static_cast<char>('A' + address - base) : '\0';
}

std::string PortNameFromRegister(const std::string& token, int base = PortAddress('A'));
// True when the device has the port named by the token ("RB", or its register form "X0~6").
bool DeviceHasPort(const CompilerState& s, const std::string& token);
// The value of a decimal text; error 17 and -1 when it is no number.
int64_t ParseNumber(CompilerState& s, const std::string& text);
// A decimal, "$" hexadecimal or "%" binary literal; error 17 and -1 when it is none of them.
int64_t LiteralValue(CompilerState& s, const std::string& text);

}  // namespace ky::compiler
