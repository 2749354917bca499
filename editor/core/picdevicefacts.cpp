// The device facts the PIC parameter dialog shows, read from the device definitions.
#include "editor/core/picparameter.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>

#include "editor/core/picparameterparts.h"

namespace ky::tav {

using namespace picparts;

// Holds the 20 row titles of the properties table, in the order their row indexes (kRow...)
// address them in PicDeviceFacts::properties. ADC appears twice: one row is for RA analog pins and
// the other for every other port.
const std::vector<std::string>& propertyTitles() {
  static const std::vector<std::string> kTitles = {
      "ROM",      "RAM",         "RA",          "RB",    "RC",      "RD",      "RE",
      "D-EEPROM", "ADC",         "ADC",         "COMP",  "TIMER 0", "TIMER 1", "TIMER 2",
      "TIMER 3",  "CCP / PWM 0", "CCP / PWM 1", "USART", "I2C",     "SPI"};
  return kTitles;
}

std::vector<std::string> picDeviceList(const std::vector<std::string>& symbolFileLines) {
  std::set<std::string> names;
  for (const std::string& raw : symbolFileLines) {
    std::string line = trimmed(raw);
    // Only header lines such as ":NAME" count. A lone ":" is too short and is skipped.
    if (line.size() < 2 || line[0] != ':') continue;
    std::string name = line.substr(1);
    // The set drops duplicates and returns the names sorted.
    if (name == "KY_VANTA" || name[0] == '1') names.insert(name);
  }
  return {names.begin(), names.end()};
}

bool isDeviceLine(const std::string& line) {
  std::string first, second;
  // The comparison is case-insensitive, and it accepts both "DEVICE ..." and "DEFINE DEVICE ...".
  std::istringstream(upperCase(line)) >> first >> second;
  return first == "DEVICE" || (first == "DEFINE" && second == "DEVICE");
}

// Returns the upper-cased words that follow the first "DEVICE" in the line. Example: "define
// device = 16F84, xt_osc" gives "=", "16F84" and "XT_OSC".
std::vector<std::string> deviceLineWords(const std::string& line) {
  constexpr size_t kMaxWords = 100;  // the device and 99 options
  std::string u = upperCase(line);
  size_t p = u.find("DEVICE");
  std::vector<std::string> words;
  if (p == std::string::npos) return words;
  std::string word;
  // Going one past the end reads a virtual blank, which flushes the last word. Runs of separators
  // give no empty words.
  for (size_t i = p + 6; i <= u.size() && words.size() < kMaxWords; ++i) {
    char c = i < u.size() ? u[i] : ' ';
    if (c == ' ' || c == ',' || c == '\t' || c == '\r' || c == '\n') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  return words;
}

namespace {

// The facts being read, with the pin lists that are combined after the section.
struct SectionReader {
  // The pin lists hold (port, bit) pairs from namedPins. They are merged into f.pins only after
  // the whole section has been read, so line order inside a section does not matter.
  PicDeviceFacts f;
  std::vector<std::pair<int, int>> digital, inputOnly, analog, vref, vrefPlus, vrefMinus;

  std::string& row(int r) { return f.properties[r].second; }
  // The "-" placeholder is replaced; any earlier text is joined with a blank. Example: SCK RC3 and
  // then SDI RC4 give "SCK RC3 SDI RC4".
  void append(int r, const std::string& text) { row(r) = (row(r) == "-" ? "" : row(r) + " ") + text; }
  static void add(std::vector<std::pair<int, int>>& list, const std::string& value) {
    auto pins = namedPins(value);
    list.insert(list.end(), pins.begin(), pins.end());
  }
};

struct SectionKey {
  const char* key;
  // Every handler receives the key as well, so shared handlers such as romOrRam and the pin-list
  // appenders can tell which key they were called for.
  void (*apply)(SectionReader& r, const std::string& key, const std::string& value);
};

void romOrRam(SectionReader& r, const std::string& key, const std::string& value) {
  int v = leadingNumber(value);
  // The number is shown in decimal, followed by its 4-digit hexDigits form and an H, in brackets.
  r.row(key == "ROM" ? kRowRom : kRowRam) = std::to_string(v) + " (" + hexDigits(v, 4) + "H)";
}

const SectionKey kSectionKeys[] = {
    {"ROM", romOrRam},
    {"RAM", romOrRam},
    {"I/O",
     [](SectionReader& r, const std::string&, const std::string& v) {
       int p = portIndex(v);
       // portIndex picks the port row RA to RE, and the value's third character becomes that row's
       // text.
       if (p >= 0 && v.size() > 2) r.row(kRowRa + p) = std::string(1, v[2]);
     }},
    {"INP", [](SectionReader& r, const std::string&, const std::string& v) { r.add(r.inputOnly, v); }},
    {"DIGITAL", [](SectionReader& r, const std::string&, const std::string& v) { r.add(r.digital, v); }},
    {"ANALOG",
     [](SectionReader& r, const std::string&, const std::string& v) {
       r.add(r.analog, v);
       // Each ANALOG line replaces the row rather than adding to it, so only the last value per
       // row is shown.
       r.row(v.compare(0, 2, "RA") == 0 ? kRowAdcA : kRowAdcB) = v;
     }},
    {"VREF", [](SectionReader& r, const std::string&, const std::string& v) { r.add(r.vref, v); }},
    {"VREF+", [](SectionReader& r, const std::string&, const std::string& v) { r.add(r.vrefPlus, v); }},
    {"VREF-", [](SectionReader& r, const std::string&, const std::string& v) { r.add(r.vrefMinus, v); }},
    {"ADCFG",
     [](SectionReader& r, const std::string&, const std::string& v) { r.f.adFamily = leadingNumber(v); }},
    {"ADBIT",
     [](SectionReader& r, const std::string&, const std::string& v) { r.f.adBits = leadingNumber(v); }},
    {"COMP",
     [](SectionReader& r, const std::string&, const std::string& v) {
       r.f.comparatorKind = leadingNumber(v);
       if (r.f.comparatorKind > 0) r.row(kRowComp) = std::to_string(r.f.comparatorKind);
     }},
    {"OSC",
     [](SectionReader& r, const std::string&, const std::string& v) {
       // Only the digits 0 to 5 are kept. Each one later indexes kOscNames and kOscWords.
       for (char c : v)
         if (c >= '0' && c <= '5') r.f.oscDigits += c;
     }},
    {"OSC_IO", [](SectionReader& r, const std::string&, const std::string& v) { r.f.osc2Pin = v; }},
    {"OSC_OI", [](SectionReader& r, const std::string&, const std::string& v) { r.f.osc1Pin = v; }},
    {"MCLR_IO", [](SectionReader& r, const std::string&, const std::string& v) { r.f.mclrPin = v; }},
    {"PWRTE", [](SectionReader& r, const std::string&, const std::string&) { r.f.powerUp = true; }},
    {"RBPU", [](SectionReader& r, const std::string&, const std::string&) { r.f.pullUps = true; }},
    {"GPPU", [](SectionReader& r, const std::string&, const std::string&) { r.f.pullUps = true; }},
    {"GPWU", [](SectionReader& r, const std::string&, const std::string&) { r.f.wakeUp = true; }},
    {"RBWU", [](SectionReader& r, const std::string&, const std::string&) { r.f.wakeUp = true; }},
    {"BODEN", [](SectionReader& r, const std::string&, const std::string&) { r.f.brownOut = true; }},
    {"ANSEL", [](SectionReader& r, const std::string&, const std::string&) { r.f.hasAnsel = true; }},
    {"ANSELH", [](SectionReader& r, const std::string&, const std::string&) { r.f.hasAnselh = true; }},
    // Rows of the properties table beyond the dialog's own keys, from the compiler's keys.
    {"EERAM",
     [](SectionReader& r, const std::string&, const std::string& v) {
       if (leadingNumber(v) > 0) r.row(kRowEeprom) = std::to_string(leadingNumber(v)) + " Byte";
     }},
    {"TMR1L", [](SectionReader& r, const std::string&, const std::string&) { r.row(kRowTimer1) = "ja"; }},
    {"TMR2", [](SectionReader& r, const std::string&, const std::string&) { r.row(kRowTimer2) = "ja"; }},
    {"CCP1",
     [](SectionReader& r, const std::string& k, const std::string& v) { r.append(kRowCcp0, k + " " + v); }},
    {"CCP2",
     [](SectionReader& r, const std::string& k, const std::string& v) { r.append(kRowCcp1, k + " " + v); }},
    {"SCK",
     [](SectionReader& r, const std::string& k, const std::string& v) { r.append(kRowSpi, k + " " + v); }},
    {"SDI",
     [](SectionReader& r, const std::string& k, const std::string& v) { r.append(kRowSpi, k + " " + v); }},
    {"SDO",
     [](SectionReader& r, const std::string& k, const std::string& v) { r.append(kRowSpi, k + " " + v); }},
    {"TXD",
     [](SectionReader& r, const std::string& k, const std::string& v) { r.append(kRowUsart, k + " " + v); }},
    {"RXD",
     [](SectionReader& r, const std::string& k, const std::string& v) { r.append(kRowUsart, k + " " + v); }},
    {"SCL",
     [](SectionReader& r, const std::string& k, const std::string& v) { r.append(kRowI2c, k + " " + v); }},
    {"SDA",
     [](SectionReader& r, const std::string& k, const std::string& v) { r.append(kRowI2c, k + " " + v); }},
};

// Digital pins offer Input and, unless input-only, Output; analog and reference pins add theirs.
void combinePins(SectionReader& r) {
  // The Input, Output, Analog, VRef, VRef+, VRef- order of the offered list matters, because
  // PinCell's index selects a position in it. A pin listed only as analog offers Analog alone, and
  // a pin named in no list offers nothing.
  auto has = [](const auto& list, int p, int b) {
    return std::find(list.begin(), list.end(), std::make_pair(p, b)) != list.end();
  };
  for (int p = 0; p < kPortCount; ++p) {
    for (int b = 0; b < kPortBits; ++b) {
      auto& offered = r.f.pins[p][b].offered;
      if (has(r.digital, p, b)) {
        offered.push_back(PinFunction::Input);
        if (!has(r.inputOnly, p, b)) offered.push_back(PinFunction::Output);
      }
      if (has(r.analog, p, b)) offered.push_back(PinFunction::Analog);
      if (has(r.vref, p, b)) offered.push_back(PinFunction::VRef);
      if (has(r.vrefPlus, p, b)) offered.push_back(PinFunction::VRefPlus);
      if (has(r.vrefMinus, p, b)) offered.push_back(PinFunction::VRefMinus);
    }
  }
}

}  // namespace

PicDeviceFacts readPicDevice(const std::vector<std::string>& definitionLines, const std::string& device) {
  SectionReader r;
  // Every row starts as "-", so a device without a key for a row still shows that row.
  for (const std::string& title : propertyTitles()) r.f.properties.emplace_back(title, "-");
  bool inside = false;
  const std::string opening = ":" + upperCase(device);
  for (const std::string& raw : definitionLines) {
    std::string line = trimmed(raw);
    if (line.empty() || line[0] == ';') continue;
    if (!inside) {
      // Lines before the section are skipped until a whole line, compared case-insensitively,
      // equals ":" plus the device name.
      inside = upperCase(line) == opening;
      continue;
    }
    if (line[0] == ':') {
      // Inside the section, a header shorter than four characters ends reading. Longer ':' lines
      // are skipped and reading goes on.
      if (line.size() < 4) break;
      continue;
    }
    size_t blank = line.find(' ');
    std::string key = line.substr(0, blank);
    // The key is everything up to the first blank; a key line with no blank gets an empty value.
    std::string value = blank == std::string::npos ? std::string() : trimmed(line.substr(blank));
    // Any key line inside the section marks the device as found, even one that no table entry
    // handles.
    r.f.found = true;
    // Every table entry whose key equals the line's key is applied.
    for (const SectionKey& k : kSectionKeys)
      if (key == k.key) k.apply(r, key, value);
  }
  if (r.f.found) r.row(kRowTimer0) = "ja";
  combinePins(r);
  return r.f;
}

}  // namespace ky::tav
