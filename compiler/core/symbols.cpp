#include "compiler/core/symbols.h"
#include "compiler/core/messages.h"
#include "compiler/core/operand.h"

#include <bit>
#include <cctype>
#include <string_view>

#include "common/deviceclass.h"
#include "common/paths.h"
#include "common/textfile.h"
#include "compiler/core/diagnostics.h"
#include "compiler/core/dispatch.h"
#include "compiler/core/target.h"
#include "compiler/core/tokens.h"

namespace ky::compiler {

int LookupSymbol(const CompilerState& s, const std::string& name) {
  for (size_t i = 0; i < s.Symbols.size(); ++i)
    if (s.Symbols[i].name == name) return static_cast<int>(i);
  return -1;
}

std::optional<std::vector<std::string>> DeviceSection(const std::vector<std::string>& lines,
                                                      const std::string& device) {
  const std::string start = ":" + device;
  bool inside = false, found = false;
  std::vector<std::string> section;
  // Views, not copies: the symbol files hold every device, and only one section is kept.
  for (const std::string& raw : lines) {
    if (!inside && !raw.starts_with(':')) continue;
    std::string_view line(raw);
    line.remove_suffix(line.size() - (line.find_last_not_of(' ') + 1));
    if (!inside) {
      if (iequals(line, start)) inside = found = true;
      continue;
    }
    if (line == ":") break;
    if (line.empty() || line[0] == ':' || line[0] == ' ') continue;
    section.emplace_back(line);
  }
  if (!found) return std::nullopt;
  return section;
}

std::string DeviceSymbolFile(const CompilerState& s) {
  return s.ProgramDir + (s.OldVar ? "KY_DOD16.EQU" : "DEFAULT.EQU");
}

std::optional<long> EquValue(const std::string& text) {
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return std::nullopt;
  char last = static_cast<char>(std::toupper(static_cast<unsigned char>(text.back())));
  int base = last == 'H' ? 16 : last == 'B' && text.find_first_not_of("01") == text.size() - 1 ? 2 : 10;
  std::string digits = base == 10 ? text : text.substr(0, text.size() - 1);
  long value = 0;
  for (char c : digits) {
    int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
            : std::isxdigit(static_cast<unsigned char>(c))
                ? std::toupper(static_cast<unsigned char>(c)) - 'A' + 10
                : 99;
    if (d >= base) return std::nullopt;
    value = value * base + d;
    if (value > 0x7FFFFFFF) return std::nullopt;
  }
  return value;
}

namespace {

// "STATUS EQU 3" -> STATUS = X0~3 ; "RP0 EQU 3 5"... a fourth token is the bit number.
void addPredefinedSymbol(CompilerState& s, const std::string& line) {
  int savedError = s.ErrorCode;
  SplitStatement(s, UpperOutsideQuotes(line));
  s.ErrorCode = savedError;
  if (s.TokenCount < 3 || s.Tokens[2] != "EQU") return;
  std::string replacement = s.Tokens[3];
  if (!s.OldVar) {
    // Banks of 256 bytes on 18-series devices, so that F80h..FFFh is bank 15 above 127 and the
    // emitter reaches it through the access bank.
    int shift = std::countr_zero(static_cast<unsigned>(TargetOf(s).bankStride()));
    if (auto value = EquValue(replacement))
      replacement = ResolvedOperand::Format('X', static_cast<int>((*value >> shift) & (0xFFFF >> shift)),
                                            std::to_string(*value & ((1 << shift) - 1)));
  }
  if (s.TokenCount >= 4) replacement += "," + s.Tokens[4];
  s.Symbols.push_back({s.Tokens[1], replacement, 0, 0, 0});
}

}  // namespace

int LoadDeviceSymbols(CompilerState& s) {
  // A further DEFINE DEVICE adds options: the part's names are there already, and another part's
  // names beside them would define its registers twice.
  if (!s.OldVar && !s.SymbolsDevice.empty()) {
    if (s.SymbolsDevice == s.Device.DeviceName) return 0;
    // pass 1 only: the error must outlive the pass-1 filter
    RaiseErrorAt(s, msg::SyntaxError + 1000, s.Device.DeviceName,
                 "the program names its device once, it is " + s.SymbolsDevice);
    return s.ErrorCode;
  }
  auto lines = s.Storage->readLines(DeviceSymbolFile(s));
  if (!lines) return s.ErrorCode = msg::SymbolFileMissing;
  auto section = DeviceSection(*lines, s.Device.DeviceName);
  if (s.SymbolsBeforeDevice < 0) s.SymbolsBeforeDevice = static_cast<int>(s.Symbols.size());
  int error = 0;
  if (!section) error = s.ErrorCode = msg::DeviceNotSupported;
  else
    for (const std::string& line : *section) addPredefinedSymbol(s, line);
  if (s.FirstUserSymbol == 0) s.FirstUserSymbol = static_cast<int>(s.Symbols.size()) + 1;
  if (!s.OldVar && error == 0) s.SymbolsDevice = s.Device.DeviceName;
  return error;
}

}  // namespace ky::compiler
