// What the PIC parameter logic's files share: text helpers, the property rows, the pin lists.
// Not for other files.
#pragma once
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "editor/core/picparameter.h"

namespace ky::tav::picparts {

// Shared helpers for the PIC parameter logic: case, trim and number helpers, pin-name parsing and
// the A/D pin-pattern tables. adRows picks the pattern rows of an A/D family, portMatches compares
// one port's current letters with a row's pattern, and applyPattern sets that port's pin cells to
// follow a pattern. Patterns and the letter strings compared with them are written bit 7 first, so
// position i stands for bit 7 - i of the port.
const char* const kPortNames[kPortCount] = {"RA", "RB", "RC", "RD", "RE"};
// Indexed by the digits of PicDeviceFacts::oscDigits; entry n here and entry n of kOscNames
// describe the same oscillator.
const char* const kOscWords[] = {"lp_osc", "xt_osc", "hs_osc", "rc_osc", "erc_osc", "irc_osc"};
const char* const kOscNames[] = {"LP   (low power)", "XTAL (crystal)", "HS   (high speed)",
                                 "RC   (RC ext.)",   "ERC  (RC ext.)", "IRC  (RC int.)"};
constexpr int kPrescalerSteps = 8;
const int kChannelOrder[kPortCount] = {0, 2, 1, 3, 4};  // RA, RC, RB, RD, RE
constexpr int kNoPrescalerPosition = 7;

// kRowRa is 2 and kRowEeprom is set to 7, so values 3 to 6 have no name here; the rows after it
// count on from kRowAdcA = 8 to kRowSpi = 19.
enum PropertyRow {
  kRowRom,
  kRowRam,
  kRowRa,
  kRowEeprom = 7,
  kRowAdcA,
  kRowAdcB,
  kRowComp,
  kRowTimer0,
  kRowTimer1,
  kRowTimer2,
  kRowTimer3,
  kRowCcp0,
  kRowCcp1,
  kRowUsart,
  kRowI2c,
  kRowSpi
};

// The cast to unsigned char keeps bytes above 127 from reaching toupper as negative values, which
// the C library does not allow.
inline std::string upperCase(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

inline std::string lowerCase(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// An empty or all-blank string gives an empty result.
inline std::string trimmed(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

// rfind starting at position 0 can only match at the start, so this is a prefix test.
inline bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// At most five digits, so std::stoi cannot overflow an int; signs, blanks and an empty string give
// nullopt, and "007" gives 7.
inline std::optional<int> digitsValue(const std::string& s) {
  if (s.empty() || s.size() > 5 ||
      !std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
    return std::nullopt;
  return std::stoi(s);
}

// Reads digits up to the first non-digit: "12ab" gives 12, and a string not starting with a digit
// gives 0.
inline int leadingNumber(const std::string& s) {
  int v = 0;
  for (char c : s) {
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    v = v * 10 + (c - '0');
  }
  return v;
}

// Compares only the first two characters: "RC5" gives 2; anything not starting with RA to RE gives
// -1.
inline int portIndex(const std::string& value) {
  for (int p = 0; p < kPortCount; ++p)
    if (value.compare(0, 2, kPortNames[p]) == 0) return p;
  return -1;
}

// "RA01234" (or "RA3 RB5"): the pins named, as port and bit.
inline std::vector<std::pair<int, int>> namedPins(const std::string& value) {
  std::vector<std::pair<int, int>> pins;
  int port = -1;
  for (size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (c == 'R' && i + 1 < value.size() && std::isalpha(static_cast<unsigned char>(value[i + 1]))) {
      port = portIndex(value.substr(i, 2));
      ++i;
    } else if (port >= 0 && c >= '0' && c < '0' + kPortBits) {
      pins.emplace_back(port, c - '0');
    } else if (c == ' ' || c == ',') {
      port = -1;
    }
  }
  return pins;
}

// Upper-case hex padded with zeros to `width`: hexDigits(10, 2) gives "0A"; a wider value keeps
// all its digits.
inline std::string hexDigits(int value, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*X", width, value);
  return buf;
}

// The pin patterns that select an A/D setting (letters for bits 7 .. 0: A analog, V reference,
// D digital, X no pin). An empty RE pattern matches any RE.
struct AdRow {
  const char* ra;
  const char* re;
  // The A/D setting number the row stands for when both patterns match.
  int value;
};

// Family 1 looks only at RA0 to RA3; the four high letters are X.
const AdRow kFamily1[] = {{"XXXXAAAA", "", 0}, {"XXXXVAAA", "", 1}, {"XXXXDDAA", "", 2}, {"XXXXDDDD", "", 3}};
// There is no row for value 6 in this table.
const AdRow kFamily2[] = {{"XXADAAAA", "XXXXXAAA", 0}, {"XXADVAAA", "XXXXXAAA", 1},
                          {"XXADAAAA", "XXXXXDDD", 2}, {"XXADVAAA", "XXXXXDDD", 3},
                          {"XXDDADAA", "XXXXXDDD", 4}, {"XXDDVDAA", "XXXXXDDD", 5},
                          {"XXDDDDDD", "XXXXXDDD", 7}};
const AdRow kFamily3Extra[] = {{"XXADVVAA", "XXXXXAAA", 8},  {"XXADAAAA", "XXXXXDDA", 9},
                               {"XXADVAAA", "XXXXXDDA", 10}, {"XXADVVAA", "XXXXXDDA", 11},
                               {"XXADVVAA", "XXXXXDDD", 12}, {"XXDDVVAA", "XXXXXDDD", 13},
                               {"XXDDDDDA", "XXXXXDDD", 14}, {"XXDDVVDA", "XXXXXDDD", 15}};
const AdRow kFamily4All = {"XXAXAAAA", "XXXXXAAA", 0};
const char* const kFamily4Rb = "XXAAAAAA";

// Family 3 is the seven family 2 rows followed by eight more; any other family, 4 and -1 among
// them, gives an empty list.
inline std::vector<AdRow> adRows(int family) {
  std::vector<AdRow> rows;
  if (family == 1) rows.assign(std::begin(kFamily1), std::end(kFamily1));
  if (family == 2 || family == 3) rows.assign(std::begin(kFamily2), std::end(kFamily2));
  if (family == 3) rows.insert(rows.end(), std::begin(kFamily3Extra), std::end(kFamily3Extra));
  return rows;
}

inline bool analogCapable(const PinCell& pin) {
  return std::find(pin.offered.begin(), pin.offered.end(), PinFunction::Analog) != pin.offered.end();
}

// A pattern letter X also stands for a pin that exists but can only be digital: the patterns
// describe the analog inputs, and RA4 of most devices is a digital pin they write as X.
inline bool portMatches(const std::array<PinCell, kPortBits>& port, const std::string& actual,
                        const char* pattern) {
  // An empty pattern (the RE pattern of family 1) matches any port; otherwise `actual` is read at
  // eight positions, so it must hold at least eight letters.
  if (!*pattern) return true;
  for (int i = 0; i < kPortBits; ++i) {
    const PinCell& pin = port[kPortBits - 1 - i];
    if (pattern[i] == actual[i]) continue;
    // X also passes a pin whose letter differs, as long as it offers neither Analog nor a
    // reference.
    if (pattern[i] == 'X' && !analogCapable(pin) && !pin.isVRef()) continue;
    return false;
  }
  return true;
}

// An empty pattern changes nothing; pins that do not exist are skipped.
inline void applyPattern(std::array<PinCell, kPortBits>& port, const char* pattern) {
  if (!*pattern) return;
  for (int i = 0; i < kPortBits; ++i) {
    PinCell& pin = port[kPortBits - 1 - i];
    if (!pin.exists()) continue;
    // Read before any change, so the default case only turns back pins that were analog or a
    // reference; an Output pin stays Output.
    bool analogNow = pin.function() == PinFunction::Analog || pin.isVRef();
    switch (pattern[i]) {
      case 'A': pin.take(PinFunction::Analog); break;
      case 'V':
        // The first reference kind the pin offers is taken: VRef, then VRef+, then VRef-; a pin
        // offering none keeps its function.
        pin.take(PinFunction::VRef) || pin.take(PinFunction::VRefPlus) || pin.take(PinFunction::VRefMinus);
        break;
      default:
        if (analogNow) pin.take(PinFunction::Input);
    }
  }
}

}  // namespace ky::tav::picparts
