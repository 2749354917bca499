// Reader of the device definition file "Ky_DOD16.PIC" and the device-class tests.
//
// A section looks like this (keys are compared by their first characters, case-sensitively):
//   :16F84
//   ROM 1024
//   VARB0 0C
//   WDTEN 0004 2007
//   CP 0010 2007 /        <- "/" anywhere: the option is active-low
//   :
#include "compiler/core/device.h"

#include <cctype>
#include <optional>
#include <string_view>

#include "common/paths.h"
#include "common/textfile.h"

namespace ky {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A blank is appended and trailing blanks removed, so an empty line becomes one blank
// (and is then skipped like any line that starts with a blank).
std::string normaliseLine(const std::string& line) {
  std::string s = line;
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s.empty() ? std::string(" ") : s;
}

// Text after the first blank of the line ("" when there is none).
std::string afterFirstBlank(const std::string& line) {
  auto blank = line.find(' ');
  return blank == std::string::npos ? std::string() : line.substr(blank + 1);
}

// 1-based columns from..to, clipped to the line.
std::string columns(const std::string& line, size_t from, size_t to) {
  if (line.size() < from) return {};
  return line.substr(from - 1, to - from + 1);
}

// Decimal value: the digits after the first blank up to the next non-digit; none gives 0.
int decimalValue(const std::string& line) {
  std::string text = afterFirstBlank(line);
  int value = 0;
  for (char c : text) {
    if (!isDigit(c)) break;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Hexadecimal value: the text after the first blank must be one number, with or without "$".
// The file is trusted; a text that is no number leaves the field as it was instead of failing.
std::optional<int> hexValue(const std::string& line) {
  std::string text = afterFirstBlank(line);
  size_t i = text.find_first_not_of(' ');
  if (i == std::string::npos) return std::nullopt;
  text = text.substr(i);
  if (text[0] == '$') text.erase(0, 1);
  if (text.empty() || text.size() > 7) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    value = value * 16 + (isDigit(c) ? c - '0' : std::toupper(static_cast<unsigned char>(c)) - 'A' + 10);
  }
  return value;
}

// Leading decimal digits of `text` taken as hexadecimal digits: "2007" is 2007h, "3F30" is 3h.
// At most `maxDigits` digits are read. Masks and oscillator values that need the letters A to F
// (CP 3FF0 of the 16F84) are written "$3FF0": a "$" makes the whole number hexadecimal.
int digitsAsHex(const std::string& text, size_t maxDigits = 8) {
  int value = 0;
  if (!text.empty() && text[0] == '$') {
    for (size_t i = 1; i < text.size() && i <= 8 && std::isxdigit(static_cast<unsigned char>(text[i])); ++i)
      value = value * 16 + (isDigit(text[i]) ? text[i] - '0'
                                             : std::toupper(static_cast<unsigned char>(text[i])) - 'A' + 10);
    return value;
  }
  for (size_t i = 0; i < text.size() && i < maxDigits && isDigit(text[i]); ++i)
    value = value * 16 + (text[i] - '0');
  return value;
}

// "A-P" -> "ABCDEFGHIJKLMNOP"; nullopt when the range is not written that way.
std::optional<std::string> letterRange(const std::string& line) {
  std::string text = afterFirstBlank(line);
  if (text.size() < 3 || text[1] != '-') return std::nullopt;
  char first = text[0], last = text[2];
  if (!std::isalpha(static_cast<unsigned char>(first)) || last < first) return std::nullopt;
  std::string letters;
  for (char c = first; c <= last; ++c) letters += c;
  return letters;
}

void setHex(const std::string& line, int& field) {
  if (auto v = hexValue(line)) field = *v;
}

struct ConfigKey {
  const char* key;
  ConfigOptionIndex index;
};

constexpr ConfigKey kConfigKeys[] = {
    {"WDTEN ", kCfgWdten}, {"PWRTEN ", kCfgPwrten}, {"MCLRE ", kCfgMclre}, {"CP ", kCfgCp},
    {"CPD ", kCfgCpd},     {"BODEN ", kCfgBoden},   {"BOREN ", kCfgBoren}, {"BOR4V ", kCfgBor4v},
    {"IESO ", kCfgIeso},   {"FCMEN ", kCfgFcmen},   {"LVP ", kCfgLvp},     {"DEBUG ", kCfgDebug},
    {"WRT ", kCfgWrt},
};

// "WDTEN 0004 2007 /": mask, configuration word address, active-low when "/" occurs.
ConfigOption configOption(const std::string& line, size_t keyLength) {
  std::string rest = line.substr(keyLength);
  ConfigOption option;
  option.mask = digitsAsHex(rest);
  auto blank = rest.find(' ');
  if (blank != std::string::npos) {
    auto next = rest.find_first_not_of(' ', blank);
    if (next != std::string::npos) option.wordAddress = digitsAsHex(rest.substr(next));
  }
  option.activeLowMask = line.find('/') != std::string::npos ? option.mask : 0;
  return option;
}

void readConfigOptions(const std::string& line, DeviceRecord& r) {
  for (const auto& k : kConfigKeys) {
    std::string_view key = k.key;
    if (line.starts_with(key)) r.ConfigOptions[k.index] = configOption(line, key.size());
  }
}

// "OSCXT 1 XT_OSC": any first word, a one-digit value, one blank, the option name.
bool isOscillatorOptionLine(const std::string& line) {
  if (!line.starts_with("OSC") || line.size() < 4 || line[3] == ' ') return false;
  for (const char* other : {"OSCCON", "OSCTUNE", "OSC_", "OSCMASK"})
    if (line.starts_with(other)) return false;
  return true;
}

void readOscillatorOption(const std::string& line, DeviceRecord& r) {
  auto blank = line.find(' ');
  if (blank == std::string::npos) return;
  std::string second = line.substr(blank + 1);
  int value = digitsAsHex(second, 1);
  auto nameBlank = second.find(' ');
  if (nameBlank == std::string::npos) return;
  std::string name = second.substr(nameBlank + 1);
  name = name.substr(0, name.find(' '));
  // A line without a name (OSCCAL alone) describes no oscillator choice.
  if (name.empty() || static_cast<int>(r.OscOptions.size()) >= kMaxOscOptions) return;
  r.OscOptions.push_back({name, value});
}

void readPortLine(const std::string& line, DeviceRecord& r) {
  std::string port = columns(line, 5, 7);
  if (port.size() < 2) return;
  char letter = port[1];
  if (columns(line, 9, 10) == "GP") {
    // The GPIO port of 8-pin devices takes the RA or RB slot named in column 6.
    if (letter == 'A') r.Ports[kPortRA] = port;
    if (letter == 'B') r.Ports[kPortRB] = port;
    return;
  }
  if (port[0] == 'R' && letter >= 'A' && letter <= 'E') r.Ports[letter - 'A'] = port;
}

void readMemoryKeys(const std::string& line, DeviceRecord& r) {
  if (line.starts_with("ROM")) r.RomSize = decimalValue(line);
  if (line.starts_with("RAM ") || line.starts_with("RAM0")) r.RamBank[0] = decimalValue(line);
  // literal keys: this runs for every line of the device's section on each compilation
  static constexpr const char* kRamKeys[] = {"RAM0", "RAM1", "RAM2", "RAM3"};
  static constexpr const char* kVarStartKeys[] = {"VARB0", "VARB1", "VARB2", "VARB3"};
  static constexpr const char* kVarEndKeys[] = {"VARE0", "VARE1", "VARE2", "VARE3"};
  for (int n = 1; n <= 3; ++n)
    if (line.starts_with(kRamKeys[n])) r.RamBank[n] = decimalValue(line);
  if (line.starts_with("PAGE")) r.PageSize = decimalValue(line);
  if (line.starts_with("ERASE")) r.EraseBlock = decimalValue(line);
  if (line.starts_with("VAR8"))
    if (auto letters = letterRange(line)) r.Var8Letters = *letters;
  if (line.starts_with("VAR16"))
    if (auto letters = letterRange(line)) r.Var16Letters = *letters;
  for (int n = 0; n <= 3; ++n) {
    if (line.starts_with(kVarStartKeys[n])) {
      setHex(line, r.VarBlockStart[n]);
      if (r.VarBlockAllocStart[n] == -1) r.VarBlockAllocStart[n] = 0;
    }
    if (line.starts_with(kVarEndKeys[n])) setHex(line, r.VarBlockEnd[n]);
  }
}

void readPinAndRegisterKeys(const std::string& line, DeviceRecord& r) {
  if (line.starts_with("I/O")) readPortLine(line, r);
  if (line.starts_with("TXD")) r.TxdPin = columns(line, 5, 7);
  if (line.starts_with("RXD")) r.RxdPin = columns(line, 5, 7);
  if (line.starts_with("SCL")) r.SclPin = columns(line, 5, 7);
  if (line.starts_with("SDA")) r.SdaPin = columns(line, 5, 7);
  if (line.starts_with("TMR1L")) setHex(line, r.Tmr1L);
  if (line.starts_with("TMR1H")) setHex(line, r.Tmr1H);
  if (line.starts_with("EERAM")) r.EepromSize = decimalValue(line);
  if (line.starts_with("EEDTA ")) setHex(line, r.EedataReg);
  if (line.starts_with("EEADR ")) setHex(line, r.EeadrReg);
  if (line.starts_with("EECON1")) setHex(line, r.Eecon1Reg);
  if (line.starts_with("EECON2")) setHex(line, r.Eecon2Reg);
  if (line.starts_with("OSCCAL")) r.HasOscCal = true;
  if (line.starts_with("ANSEL ")) setHex(line, r.AnselReg);
  if (line.starts_with("ANSELH ")) setHex(line, r.AnselhReg);
  for (int port = 0; port < 3; ++port)
    if (line.starts_with(std::string("ANSEL") + static_cast<char>('C' + port) + " "))
      setHex(line, r.PortAnselRegs[port]);
}

void readOscillatorKeys(const std::string& line, DeviceRecord& r) {
  if (line.starts_with("OSCMASK")) {
    setHex(line, r.OscMask);
    r.OscOptions.clear();
  }
  if (isOscillatorOptionLine(line)) readOscillatorOption(line, r);
}

void readPeripheralKeys(const std::string& line, DeviceRecord& r) {
  if (line.starts_with("COMP ")) r.ComparatorCount = decimalValue(line);
  if (line.starts_with("VRCON ")) setHex(line, r.VrconReg);
  if (line.starts_with("ANALOG")) r.AnalogText = columns(line, 10, 17);
  if (line.starts_with("ADBIT")) r.AdBits = decimalValue(line);
  if (line.starts_with("ADCHSM ")) setHex(line, r.AdChannelMask);
  if (line.starts_with("ADGO ")) r.AdGoBit = decimalValue(line);
  if (line.starts_with("ADCSXREG ")) r.AdClockReg = columns(line, 10, line.size());
  if (line.starts_with("ADCSXM ")) setHex(line, r.AdClockMask);
  if (line.starts_with("STACK ")) {
    if (auto v = hexValue(line)) r.StackArea = std::to_string(*v);
  }
  if (line.starts_with("FILE")) r.FileRanges = afterFirstBlank(line);
  if (line.starts_with("GOTO")) r.GotoText = afterFirstBlank(line);
  if (line.starts_with("CALL")) r.CallText = afterFirstBlank(line);
  if (line.starts_with("DBOFFS ")) r.DbOffsText = afterFirstBlank(line);
}

// Several keys may match one line; each match stores its value.
void readKeyLine(const std::string& line, DeviceRecord& r) {
  readMemoryKeys(line, r);
  readPinAndRegisterKeys(line, r);
  readOscillatorKeys(line, r);
  readConfigOptions(line, r);
  readPeripheralKeys(line, r);
}

}  // namespace

void ResetDeviceRecord(DeviceRecord& r) {
  r.DeviceName = "16C84";
  r.EraseBlock = -1;
  r.RamBank[0] = 0;
  r.VarBlockStart.fill(0);
  r.VarBlockEnd.fill(0);
  r.VarBlockAllocStart.fill(-1);
  r.TxdPin.clear();
  r.RxdPin.clear();
  r.SclPin.clear();
  r.SdaPin.clear();
  r.Tmr1L = r.Tmr1H = 0;
  r.EepromSize = 0;
  r.EedataReg = r.EeadrReg = r.Eecon1Reg = r.Eecon2Reg = -1;
  r.HasOscCal = false;
  r.AnselReg = r.AnselhReg = -1;
  r.PortAnselRegs.fill(-1);
  r.OscOptions.clear();
  r.OscMask = 0;
}

void ResetDeviceConfig(DeviceConfig& config) {
  config = DeviceConfig{};
  config.ConfigBytes.fill(0xFF);
}

void ReadDeviceLines(const std::vector<std::string>& lines, const std::string& deviceName,
                     DeviceRecord& record) {
  const std::string opening = ":" + deviceName;
  bool inSection = false;
  for (const auto& raw : lines) {
    if (!inSection) {
      // compared without a copy: the file holds every device, and this runs on each compilation
      if (!raw.starts_with(':')) continue;
      std::string_view head(raw);
      while (head.back() == ' ' || head.back() == '\t') head.remove_suffix(1);
      if (head == opening) {
        inSection = true;
        // The ports come only from "I/O" lines; without this a port of the previously
        // read device would survive on a device that lacks it.
        for (auto& port : record.Ports) port.clear();
      }
      continue;
    }
    std::string line = normaliseLine(raw);
    // Only ":" alone closes a section: the opening line of another device does not.
    if (line == ":") {
      inSection = false;
      continue;
    }
    if (line[0] == ':' || line[0] == ' ') continue;
    readKeyLine(line, record);
  }
}

int ReadDeviceFile(const std::string& programDir, const std::string& deviceName, DeviceRecord& record,
                   const FileSystem& files) {
  std::string folder = toNativeSeparators(programDir);
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  auto lines = files.readLines(folder + kDeviceFileName);
  if (!lines) return kErrorDeviceFileMissing;
  ReadDeviceLines(*lines, deviceName, record);
  return 0;
}

}  // namespace ky
