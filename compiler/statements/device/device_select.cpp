// DEFINE DEVICE, CONFIG and CONFn: the option table, the configuration bytes and the values the
// start-up code needs (option register, A/D, comparator, voltage reference).
//
// Worked example: DEFINE DEVICE 16F84, WDT_ON, PROTECT_OFF
//   DeviceLine  = "DEVICE    16F84,WDT_ON,PROTECT_OFF"
//   WDTEN 0004 2007    -> CONF0 bit 2 set (watchdog on)
//   CP $3FF0 2007 /    -> CP bits set (active-low: off = 1)
#include "compiler/statements/device/device_select.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstring>

#include "compiler/core/emit.h"
#include "compiler/core/generators.h"
#include "compiler/core/messages.h"
#include "compiler/core/state.h"
#include "compiler/core/symbols.h"
#include "compiler/core/tokens.h"

namespace ky {

namespace {

bool endsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool startsWithAny(const std::string& s, std::initializer_list<const char*> prefixes) {
  return std::any_of(prefixes.begin(), prefixes.end(), [&](const char* p) { return s.starts_with(p); });
}

// Decimal, "$" hexadecimal or "%" binary; nullopt when the text is none of them.
std::optional<int> numberValue(const std::string& text) {
  if (text.empty()) return std::nullopt;
  int base = 10;
  size_t from = 0;
  if (text[0] == '$') base = 16, from = 1;
  if (text[0] == '%') base = 2, from = 1;
  if (from == text.size() || text.size() - from > 8) return std::nullopt;
  long value = 0;
  for (size_t i = from; i < text.size(); ++i) {
    int c = std::toupper(static_cast<unsigned char>(text[i]));
    int digit = std::isdigit(c) ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : 99;
    if (digit >= base) return std::nullopt;
    value = value * base + digit;
  }
  return static_cast<int>(value);
}

// "7", "12", "255": the digits that follow an option word such as ADCFG or VRCFG.
std::optional<int> optionDigits(const std::string& digits) {
  if (digits.empty() || digits.size() > 3) return std::nullopt;
  if (!std::all_of(digits.begin(), digits.end(),
                   [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
    return std::nullopt;
  return std::stoi(digits);
}

bool isDeviceName(const std::string& token) {
  // 18-series names are taken too: the definition and symbol files describe them.
  static const char* const kPrefixes[] = {"16C", "12C", "16E", "12E", "12F", "10F", "16F", "18F"};
  if (token == "KY_VANTA") return true;
  return std::any_of(std::begin(kPrefixes), std::end(kPrefixes),
                     [&](const char* p) { return token.starts_with(p); });
}

// Options that only set a flag (or nothing: their bits are applied from the text afterwards).
struct FlagOption {
  const char* token;
  void (*apply)(DeviceContext&);
};

void none(DeviceContext&) {}

const FlagOption kFlagOptions[] = {
    {"WDT_ON", [](DeviceContext& c) { *c.watchdogOn = true; }},
    {"WDTEN_ON", [](DeviceContext& c) { *c.watchdogOn = true; }},
    {"WDT_OFF", [](DeviceContext& c) { *c.watchdogOn = false; }},
    {"WDTEN_OFF", [](DeviceContext& c) { *c.watchdogOn = false; }},
    {"LVP_ON", [](DeviceContext& c) { c.config->LowVoltageProg = true; }},
    {"LVP_OFF", [](DeviceContext& c) { c.config->LowVoltageProg = false; }},
    {"GPWU_ON", [](DeviceContext& c) { c.config->WakeOnChange = true; }},
    {"GPWU_OFF", [](DeviceContext& c) { c.config->WakeOnChange = false; }},
    {"GPPU_ON", [](DeviceContext& c) { c.config->PullUpsGp = c.config->PullUpsRb = true; }},
    {"GPPU_OFF", [](DeviceContext& c) { c.config->PullUpsGp = c.config->PullUpsRb = false; }},
    {"RBPU_ON", [](DeviceContext& c) { c.config->PullUpsRb = true; }},
    {"RBPU_OFF", [](DeviceContext& c) { c.config->PullUpsRb = false; }},
    {"T0CS_INT", [](DeviceContext& c) { c.config->Timer0Internal = true; }},
    {"PSA0", [](DeviceContext& c) { c.config->PrescalerToWdt = false; }},
    {"PSA1", [](DeviceContext& c) { c.config->PrescalerToWdt = true; }},
    {"T0SE0", [](DeviceContext& c) { c.config->Timer0FallingEdge = true; }},
    {"T0SE1", [](DeviceContext& c) { c.config->Timer0FallingEdge = false; }},
    {"IRC_OSC", [](DeviceContext& c) { c.config->InternalRcOsc = true; }},
    {"IRCP_OSC", [](DeviceContext& c) { c.config->InternalRcOsc = true; }},
    {"IRCC_OSC", [](DeviceContext& c) { c.config->InternalRcOsc = true; }},
    {"PROTECT_ON", none},
    {"CP_ON", none},
    {"PROTECT_OFF", none},
    {"CP_OFF", none},
    {"JW", none},
    {"RC_OSC", none},
    {"XT_OSC", none},
    {"LP_OSC", none},
    {"HS_OSC", none},
    {"ERC_OSC", none},
    {"ERCP_OSC", none},
    {"ERCC_OSC", none},
    {"EXT_OSC", none},
    {"PWRTE_ON", none},
    {"PWRTEN_ON", none},
    {"PWRTE_OFF", none},
    {"PWRTEN_OFF", none},
    {"MCLR_EXT", none},
    {"MCLRE_ON", none},
    {"MCLR_INT", none},
    {"MCLRE_OFF", none},
    {"CPD_ON", none},
    {"CPD_OFF", none},
    {"BODEN_ON", none},
    {"BODEN_OFF", none},
    {"BOR4V_ON", none},
    {"BOR4V_OFF", none},
    {"IESO_ON", none},
    {"IESO_OFF", none},
    {"FCMEN_ON", none},
    {"FCMEN_OFF", none},
    {"OSC2_IO", none},
};

// Configuration-bit groups: any option token with one of the prefixes applies the entry.
struct ConfigGroup {
  std::array<const char*, 3> prefixes;  // unused places are null
  ConfigOptionIndex index;
  bool takesField;  // WRT_ and BOREN_ may be followed by a number: the field value

  bool names(const std::string& token) const {
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&](const char* p) { return p && token.starts_with(p); });
  }
};

const ConfigGroup kConfigGroups[] = {
    {{"WDT_", "WDTEN_"}, kCfgWdten, false},
    {{"PWRTEN_", "PWRTE_"}, kCfgPwrten, false},
    {{"MCLRE_", "MCLR_"}, kCfgMclre, false},
    {{"PROTECT_", "CP_ON", "CP_OFF"}, kCfgCp, false},
    {{"CPD_"}, kCfgCpd, false},
    {{"WRT_"}, kCfgWrt, true},
    {{"BOR4V_"}, kCfgBor4v, false},
    {{"BOREN_"}, kCfgBoren, true},
    {{"BODEN_"}, kCfgBoden, false},
    {{"IESO_"}, kCfgIeso, false},
    {{"FCMEN_"}, kCfgFcmen, false},
};

enum class AnalogWord { Adcfg, Ansel, Anselh };

// The 16F88x and 16F91x replace the 16F877A with the same AN0-AN7 pins (RA0-RA3, RA5, RE0-RE2),
// each switched by its own ANSEL bit: a 16F877A's ADCFG (its PCFG code) is taken as the ANSEL
// pattern of the same analog pins, so that a program moves over unchanged. Reference pins stay
// analog; the converter keeps Vdd and Vss as references.
bool takesPcfgCode(const DeviceRecord& d, const std::string& deviceName) {
  return d.AnselReg >= 0 && !Is18SeriesDevice(deviceName) && d.AnalogText == "RA01235";
}

int anselOfPcfg(int code) {
  static constexpr std::array<int, 16> kAnalogPins = {0xFF, 0xFF, 0x1F, 0x1F, 0x0B, 0x0B, 0x00, 0x00,
                                                      0xFF, 0x3F, 0x3F, 0x3F, 0x1F, 0x0F, 0x01, 0x0D};
  return kAnalogPins[code & 0x0F];
}

// ADCFGn, ANSELn, ANSELHn or the word followed by a number token, then "*", "R" or "L" tokens.
int analogOption(DeviceContext& c, const std::vector<std::string>& tokens, size_t i, size_t& consumed) {
  const std::string& token = tokens[i];
  AnalogWord word = token.starts_with("ANSELH")  ? AnalogWord::Anselh
                    : token.starts_with("ANSEL") ? AnalogWord::Ansel
                                                 : AnalogWord::Adcfg;
  std::string digits = token.substr(word == AnalogWord::Anselh ? 6 : 5);
  if (c.device->AnalogText.empty()) return compiler::msg::NoAdConverter;
  std::optional<int> value;
  if (digits.empty()) {
    if (i + 1 < tokens.size()) value = numberValue(tokens[i + 1]);
    consumed = 1;
  } else {
    value = optionDigits(digits);
  }
  if (!value) return compiler::msg::SyntaxError;
  DeviceConfig& cfg = *c.config;
  for (size_t k = i + 1 + consumed; k < tokens.size(); ++k, ++consumed) {
    if (tokens[k] == "*") cfg.AdNotStarted = true;
    else if (tokens[k] == "R") cfg.AdRightJustified = true;
    else if (tokens[k] == "L") cfg.AdRightJustified = false;
    else break;
  }
  bool hasAnsel = c.device->AnselReg >= 0;
  bool pcfg = word == AnalogWord::Adcfg && takesPcfgCode(*c.device, *c.deviceName);
  if ((word == AnalogWord::Adcfg) == hasAnsel && !pcfg) return compiler::msg::AdOption;
  if (pcfg) {
    cfg.AnselValue = anselOfPcfg(*value);
    cfg.AdValue = cfg.AdRightJustified ? 0x80 : 0;
  } else if (hasAnsel) {
    (word == AnalogWord::Anselh ? cfg.AnselhValue : cfg.AnselValue) = *value;
    cfg.AdValue = (cfg.AdRightJustified ? 0x80 : 0) + (c.vcfgGiven ? 0x40 : 0);
  } else {
    cfg.AdValue = *value + (cfg.AdRightJustified ? 0x80 : 0);
  }
  cfg.AdConfigured = true;
  return 0;
}

// CMCFGn needs a comparator, VRCFGn a voltage reference.
int comparatorOption(DeviceContext& c, const std::string& token) {
  bool comparator = token.starts_with("CMCFG");
  auto value = optionDigits(token.substr(5));
  if (!value) return compiler::msg::SyntaxError;
  if (comparator ? c.device->ComparatorCount <= 0 : c.device->VrconReg <= 0)
    return compiler::msg::NoComparator;
  DeviceConfig& cfg = *c.config;
  (comparator ? cfg.CmconValue : cfg.VrconValue) = *value;
  (comparator ? cfg.CmconUsed : cfg.VrconUsed) = true;
  return 0;
}

const OscOption* listedOscillator(const DeviceRecord& device, const std::string& token) {
  auto it = std::find_if(device.OscOptions.begin(), device.OscOptions.end(),
                         [&](const OscOption& o) { return o.name == token; });
  return it == device.OscOptions.end() ? nullptr : &*it;
}

int selectDevice(DeviceContext& c, const std::string& token) {
  // The K22 names take eight characters; the teaching board keeps its section KY_VANT.
  *c.deviceName = token.substr(0, IsTeachingBoard(token) ? 7 : 8);
  if (int error = ReadDeviceFile(c.programDir, *c.deviceName, *c.device, *c.files)) return error;
  if (Is18SeriesDevice(*c.deviceName) && c.objectFileMode) *c.objectFileMode = true;
  if (c.pass == 2 && c.objectFileMode && *c.objectFileMode && !*c.objectLinesWritten) {
    if (c.writeLine) {
      c.writeLine("                  LIST /M_OBJ");
      c.writeLine("                  LIST OBJ2HEX");
    }
    *c.objectLinesWritten = true;
  }
  return 0;
}

// One token of the option list; `recognised` tells whether it counts, `consumed` how many of the
// following tokens it took with it. Returns an error that ends the statement at once.
int optionToken(DeviceContext& c, const std::vector<std::string>& tokens, size_t i, bool& recognised,
                size_t& consumed) {
  const std::string& token = tokens[i];
  consumed = 0;
  recognised = true;
  for (const auto& option : kFlagOptions) {
    if (token == option.token) {
      option.apply(c);
      return 0;
    }
  }
  // Oscillators the table does not name (HSPLL_OSC) count where the part's file lists them.
  if (endsWith(token, "_OSC") && listedOscillator(*c.device, token)) return 0;
  if (token.size() == 4 && token.starts_with("PSV") && token[3] >= '0' && token[3] <= '7') {
    c.config->PrescalerValue = token[3] - '0';
    return 0;
  }
  if (startsWithAny(token, {"WRT_", "BOREN_"})) {
    if (i + 1 < tokens.size() && numberValue(tokens[i + 1])) consumed = 1;
    return 0;
  }
  if (startsWithAny(token, {"ADCFG", "ANSEL"})) return analogOption(c, tokens, i, consumed);
  if (startsWithAny(token, {"CMCFG", "VRCFG"})) return comparatorOption(c, token);
  if (isDeviceName(token)) return selectDevice(c, token);
  recognised = false;
  return 0;
}

// Steps 1 to 4: the output text and the option table; error 17 when a token is not an option.
int scanOptions(DeviceContext& c, std::vector<std::string> tokens, bool isDefine, std::string& text) {
  text = isDefine ? "DEVICE    " : "CONFIG    ";
  // A windowed (JW) device cannot be protected: PROTECT_ON is then no option at all.
  if (isDefine && std::find(tokens.begin(), tokens.end(), "JW") != tokens.end())
    std::replace(tokens.begin(), tokens.end(), std::string("PROTECT_ON"), std::string("~PROTECT_ON"));
  bool allCounted = true;
  for (size_t i = 0; i < tokens.size(); ++i) {
    bool recognised = false;
    size_t consumed = 0;
    if (int error = optionToken(c, tokens, i, recognised, consumed)) return error;
    allCounted &= recognised;
    for (size_t k = i; k <= i + consumed && k < tokens.size(); ++k) text += tokens[k] + ",";
    i += consumed;
  }
  if (!text.empty() && text.back() == ',') text.pop_back();
  return allCounted ? 0 : 17;
}

// "ADCFG7," (or "ADCFG,7,") and the A/D tokens after it leave the device line: the start-up code
// sets the converter, the assembler's device directive has no such option.
void removeAdcfg(std::string& line) {
  auto p = line.find("ADCFG");
  if (p == std::string::npos) return;
  size_t end = p + 5;
  auto skip = [&](char c) {
    if (end < line.size() && line[end] == c) ++end;
  };
  skip(',');
  while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end]))) ++end;
  skip(',');
  while (end < line.size() && std::strchr("*RL", line[end]) &&
         (end + 1 == line.size() || line[end + 1] == ',')) {
    ++end;
    skip(',');
  }
  line.erase(p, end - p);
  if (!line.empty() && line.back() == ',') line.pop_back();
}

// Step 7: each configuration group named by an option token sets its bits.
int applyConfigGroups(DeviceContext& c, const std::vector<std::string>& tokens) {
  for (const auto& group : kConfigGroups) {
    auto it =
        std::find_if(tokens.begin(), tokens.end(), [&](const std::string& t) { return group.names(t); });
    if (it == tokens.end()) continue;
    bool on = endsWith(*it, "_ON") || *it == "MCLR_EXT";
    std::optional<int> field;
    if (group.takesField && it + 1 != tokens.end()) field = numberValue(*(it + 1));
    const ConfigOption& option = c.device->ConfigOptions[group.index];
    if (int error = SetConfigBits(*c.deviceName, option, on, field, *c.config)) return error;
  }
  return 0;
}

// Pass 1 of DEFINE DEVICE and CONFIG: each oscillator option sets the oscillator field, which
// 18-series parts keep in CONFIG1H (CONF1). The name must be one the part lists whole: ERC_OSC
// on a part that only has RC_OSC is refused, not taken for RC_OSC.
int applyOscillator(DeviceContext& c, const std::vector<std::string>& tokens) {
  for (const std::string& token : tokens) {
    if (!endsWith(token, "_OSC")) continue;
    const OscOption* osc = listedOscillator(*c.device, token);
    if (!osc) return compiler::msg::OscillatorOption;
    int& byte = c.config->ConfigBytes[Is18SeriesDevice(*c.deviceName) ? 1 : 0];
    byte = ((byte & ~c.device->OscMask) | osc->value) & 0xFF;
  }
  return 0;
}

// Steps 6 to 11, shared by DEFINE DEVICE and CONFIG.
int finishStatement(DeviceContext& c, const std::vector<std::string>& options, const std::string& text,
                    bool isDefine) {
  if (text.find("ADCFG") != std::string::npos) removeAdcfg(*c.deviceLine);
  if (int error = applyConfigGroups(c, options)) return error;
  if (c.pass == 1) {
    // Low-voltage programming and the debugger stay off in the configuration word; a device
    // without those bits has nothing to clear.
    for (ConfigOptionIndex index : {kCfgLvp, kCfgDebug}) {
      const ConfigOption& option = c.device->ConfigOptions[index];
      if (option.mask != 0) SetConfigBits(*c.deviceName, option, false, std::nullopt, *c.config);
    }
    // 18-series: the extended instruction set (XINST, 300006h bit 6) stays off as on an erased
    // part; set, it turns every access-bank operand below 60h (the loader's registers among
    // them) into an offset from FSR2. Parts without it do not implement the bit.
    if (Is18SeriesDevice(*c.deviceName)) c.config->ConfigBytes[6] &= ~0x40;
  }
  c.config->OptionValue = OptionRegisterValue(*c.deviceName, *c.config);
  bool loadSymbols = c.oldVar ? c.pass == 2 : (isDefine && c.pass == 1);
  if (loadSymbols && c.loadSymbols)
    if (int error = c.loadSymbols()) return error;
  if (c.pass == 2 && !c.device->HasOscCal) c.config->CalibrationWord = false;
  return 0;
}

}  // namespace

int SetConfigBits(const std::string& deviceName, const ConfigOption& option, bool on,
                  std::optional<int> field, DeviceConfig& config) {
  const int m = option.mask;
  if (m == 0) return compiler::msg::NameNotDefined;
  int v = (on ? m : 0) ^ option.activeLowMask;
  if (field) v = *field << std::countr_zero(static_cast<unsigned>(m));
  v &= m;  // a field value wider than its field must not reach the neighbouring options
  if (Is18SeriesDevice(deviceName)) {
    // One byte per configuration address from 300000h on: CONF0 is 300000h, CONF13 30000Dh.
    const int index = option.wordAddress - 0x300000;
    if (index < 0 || index >= kConfigByteCount) return 0;
    int& byte = config.ConfigBytes[index];
    byte = ((byte & ~m) | v) & 0xFF;
    return 0;
  }
  const int word = option.wordAddress == 0x2007 ? 0 : 2;
  int& low = config.ConfigBytes[word];
  int& high = config.ConfigBytes[word + 1];
  low = ((low & ~(m & 0xFF)) | (v & 0xFF)) & 0xFF;
  if (m >> 8) high = ((high & ~(m >> 8)) | (v >> 8)) & 0xFF;
  return 0;
}

int OptionRegisterValue(const std::string& name, const DeviceConfig& cfg) {
  auto setBit = [](int value, int bit, bool one) { return one ? value | (1 << bit) : value & ~(1 << bit); };
  int v = cfg.OptionValue;
  // Bit 7 is /RBPU (or /GPPU) on these 14-bit devices; 12F6xx is listed with them as it has the
  // same bit, and so has the 16F91x.
  if (!IsBaselineDevice(name) && !Is18SeriesDevice(name) &&
      (startsWithAny(
           name, {"12C6", "12E6", "12F6", "16C6", "16E6", "16C7", "16C8", "16F8", "16F6", "16F7", "16F9"}) ||
       IsTeachingBoard(name)))
    v = setBit(v, 7, !cfg.PullUpsRb);
  // 8-pin 12-bit devices: bit 7 /GPWU, bit 6 /GPPU (12E5 is the 12C5 with serial EEPROM).
  if (startsWithAny(name, {"12C5", "12E5", "12F5", "10F20"})) {
    v = setBit(v, 7, !cfg.WakeOnChange);
    v = setBit(v, 6, !(cfg.PullUpsRb || cfg.PullUpsGp));
  }
  v = setBit(v, 5, !cfg.Timer0Internal);
  v = setBit(v, 3, cfg.PrescalerToWdt);
  v = setBit(v, 4, !cfg.Timer0FallingEdge);
  return (v & ~7) | (cfg.PrescalerValue & 7);
}

int DefineDevice(DeviceContext& c, const std::vector<std::string>& tokens) {
  std::vector<std::string> options(tokens.begin() + (tokens.empty() ? 0 : 1), tokens.end());
  // DEFINE DEVICE = 16F84 is the DEFINE form of the same statement.
  if (!options.empty() && options.front() == "=") options.erase(options.begin());
  // No limit of its own on the options: the PIC parameter dialog writes a dozen of them.
  std::string text;
  if (int error = scanOptions(c, options, true, text)) return error;
  // Options alone keep the part chosen before: the assembler's directive must still name it.
  if (std::none_of(options.begin(), options.end(), isDeviceName))
    text.insert(10, *c.deviceName + (options.empty() ? "" : ","));
  *c.deviceLine = text;
  if (c.pass == 1)
    if (int error = applyOscillator(c, options)) return error;
  return finishStatement(c, options, text, true);
}

int ConfigStatement(DeviceContext& c, const std::vector<std::string>& tokens) {
  if (c.pass == 1 && tokens.size() > 1) return compiler::msg::WrongOperandCount;
  std::string text;
  if (int error = scanOptions(c, tokens, false, text)) return error;
  if (c.pass == 1) {
    if (static_cast<int>(c.config->ConfigLines.size()) < kMaxConfigLines)
      c.config->ConfigLines.push_back(text);
    if (int error = applyOscillator(c, tokens)) return error;
  }
  return finishStatement(c, tokens, text, false);
}

int ConfByteStatement(DeviceConfig& config, int pass, const std::string& keyword,
                      std::vector<std::string> tokens) {
  auto n = optionDigits(keyword.size() > 4 ? keyword.substr(4) : std::string());
  if (!n || *n >= kConfigByteCount) return compiler::msg::SyntaxError;
  if (pass != 1) return 0;
  if (!tokens.empty() && tokens.front() == "=") tokens.erase(tokens.begin());
  if (tokens.size() != 1) return compiler::msg::WrongOperandCount;
  auto value = numberValue(tokens.front());
  if (!value) return compiler::msg::SyntaxError;
  config.ConfigBytes[*n] = *value & 0xFF;
  return 0;
}

}  // namespace ky

// ---- The statements in the compiler: the context is the compilation's state.
#include "compiler/core/family.h"

namespace ky::compiler {

namespace {

DeviceContext contextOf(CompilerState& s) {
  DeviceContext c;
  c.pass = s.Pass;
  c.programDir = s.ProgramDir;
  c.files = s.Storage;
  c.oldVar = s.OldVar;
  c.vcfgGiven = s.VcfgSet;
  c.deviceName = &s.Device.DeviceName;
  c.deviceLine = &s.DeviceLine;
  c.watchdogOn = &s.WatchdogOn;
  c.objectFileMode = &s.ObjectFileMode;
  c.objectLinesWritten = &s.ObjectLinesWritten;
  c.device = &s.Device;
  c.config = &s.Config;
  c.loadSymbols = [&s] {
    int before = s.ErrorCode;
    LoadDeviceSymbols(s);
    int error = s.ErrorCode;
    s.ErrorCode = before;
    return error;
  };
  c.writeLine = [&s](const std::string& line) { WriteSrcLine(s, line); };
  return c;
}

std::vector<std::string> tokensFrom(const CompilerState& s, int first) {
  std::vector<std::string> tokens;
  for (int k = first; k <= s.TokenCount; ++k) tokens.push_back(s.Tokens[k]);
  return tokens;
}

void generateConfig(CompilerState& s, const std::string& operands) {
  SplitStatement(s, operands);
  if (s.ErrorCode) return;
  DeviceContext c = contextOf(s);
  s.ErrorCode = ConfigStatement(c, tokensFrom(s, 1));
}

void generateConfByte(CompilerState& s, const std::string& operands) {
  SplitStatement(s, operands);
  if (s.ErrorCode) return;
  s.ErrorCode = ConfByteStatement(s.Config, s.Pass, s.Keyword, tokensFrom(s, 1));
}

// DEFINE hands its DEVICE form over with the tokens already split (token 1 is DEVICE).
void generateDefineDevice(CompilerState& s, const std::string&) { GenerateDefineDevice(s); }

}  // namespace

void GenerateDefineDevice(CompilerState& s) {
  DeviceContext c = contextOf(s);
  s.ErrorCode = DefineDevice(c, tokensFrom(s, 1));
}

namespace {
constexpr StatementEntry kStatements[] = {
    {"CONFIG", generateConfig},
    {"CONF", generateConfByte},
    {"DEFINE DEVICE", generateDefineDevice},
};
}  // namespace

namespace families {
extern const Family device;
const Family device{"device", kStatements, {}, {}};
}  // namespace families

}  // namespace ky::compiler
