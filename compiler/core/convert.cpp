/*
 * Converts operand texts between notations. "$" hexadecimal, "%" binary and decimal literals
 * become numbers or decimal text, bit numbers become eight-digit binary masks with a "B" suffix,
 * and register tokens such as "X0~6" become port names checked against the device's Ports list.
 * Where a parse that receives the state fails, s.ErrorCode is set, and the value returned is then
 * "0" or -1.
 */
#include "compiler/core/convert.h"
#include "compiler/core/messages.h"

#include <cctype>
#include <cstdio>

namespace ky::compiler {

bool AllDigits(const std::string& t) {
  if (t.empty()) return false;
  for (char c : t)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

std::string BitMaskLiteral(int bit) {
  std::string bits(8, '0');
  // A bit outside 0..7 leaves all eight digits '0', giving "00000000B".
  if (bit >= 0 && bit <= 7) bits[7 - bit] = '1';
  return bits + "B";
}

std::string InvertBitText(const std::string& bits) {
  std::string out = bits;
  for (char& c : out) c = c == '0' ? '1' : c == '1' ? '0' : c;
  return out;
}

std::string BinaryToDecimal(CompilerState& s, const std::string& text) {
  std::string digits = text.substr(text.empty() || text[0] != '%' ? 0 : 1);
  // Short texts are padded on the left and long ones cut to their first eight digits, so "%101"
  // becomes "00000101", which the loop reads as 5.
  if (digits.size() < 8) digits.insert(0, 8 - digits.size(), '0');
  digits.resize(8);
  int value = 0;
  for (char c : digits) {
    if (c != '0' && c != '1') {
      s.ErrorCode = msg::SyntaxError;
      return "0";
    }
    value = value * 2 + (c - '0');
  }
  return std::to_string(value);
}

std::string HexToDecimal(const std::string& text) {
  std::string digits = text;
  // The first character is dropped only when it is no hex digit, so "$FF" and "FF" both give 255.
  // Reading stops at the next non-hex character, and at most eight digits are read, which fit
  // uint32_t.
  if (!digits.empty() && !std::isxdigit(static_cast<unsigned char>(digits[0]))) digits.erase(0, 1);
  if (digits.size() > 8) digits.resize(8);
  uint32_t value = 0;
  for (char c : digits) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) break;
    value = value * 16 + static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(c))
                                                   ? c - '0'
                                                   : std::toupper(static_cast<unsigned char>(c)) - 'A' + 10);
  }
  return std::to_string(value);
}

std::string HexByteText(int value) {
  char buf[4];
  // Only the low byte is printed, so 171 and 1ABh both give "AB".
  std::snprintf(buf, sizeof buf, "%02X", value & 0xFF);
  return buf;
}

std::pair<uint16_t, uint16_t> DecimalToWords(const std::string& digits) {
  uint32_t value = 0;
  for (char c : digits) {
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  // 70000 is 11170h, returned as low 1170h (4464) and high 1.
  return {static_cast<uint16_t>(value & 0xFFFF), static_cast<uint16_t>(value >> 16)};
}

std::string PortNameFromRegister(const std::string& token, int base) {
  // Accepts "B0~" or "X0~" and one or two digits. With base 5, "X0~6" is address 6, port B, giving
  // "RB", while "X0~12" gives "".
  if (token.size() < 4 || token.size() > 5 || (token[0] != 'B' && token[0] != 'X') ||
      token.compare(1, 2, "0~") != 0 || !AllDigits(token.substr(3)))
    return {};
  char port = PortAtAddress(std::stoi(token.substr(3)), base);
  return port ? std::string("R") + port : std::string();
}

bool DeviceHasPort(const CompilerState& s, const std::string& token) {
  std::string port = token.size() == 2 ? token : PortNameFromRegister(token);
  if (port.size() != 2 || port[0] != 'R' || port[1] < 'A' || port[1] > 'E') return false;
  return !s.Device.Ports[static_cast<size_t>(port[1] - 'A')].empty();
}

int64_t ParseNumber(CompilerState& s, const std::string& text) {
  if (!AllDigits(text) || text.size() > 10) {
    s.ErrorCode = msg::SyntaxError;
    return -1;
  }
  return std::stoll(text);
}

int64_t LiteralValue(CompilerState& s, const std::string& text) {
  if (!text.empty() && text[0] == '$' && text.size() > 1) {
    for (size_t i = 1; i < text.size(); ++i)
      if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return ParseNumber(s, "");
    return std::stoll(HexToDecimal(text));
  }
  // A bad binary digit sets the error but yields 0 here, not -1.
  if (!text.empty() && text[0] == '%') return std::stoll(BinaryToDecimal(s, text));
  return ParseNumber(s, text);
}

}  // namespace ky::compiler
