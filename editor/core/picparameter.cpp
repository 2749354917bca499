/*
 * Holds the state of the PIC parameter dialog and converts between it and a program's device line.
 * load resets everything through changeDevice (which reads the device facts into Choice lists and
 * pin cells), then maps the line's option words onto them with applyOptions, then derives TRIS
 * values and pin patterns with setTris, which also recomputes the A/D value. The dialog edits the
 * public Choices, pins and comparator boxes. compose and finalLine write them back as one line,
 * followed by the option words the model does not handle. Pins, the A/D value and the TRIS
 * patterns depend on each other, so setTris must run after pin changes.
 */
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

// Each box stands for one bit of the comparator value. whenTicked true means the box is ticked
// when the bit is set; false means it is ticked when the bit is clear.
const std::array<ComparatorBox, 8> kComparatorBoxes = {{
    {"Komparator ein", 0x08, true},
    {"Komparatorausgang aktiv, wenn Vi+ > Vi-, sonst bei Vi+ < Vi-", 0x80, true},
    {"Komparator neg.Eingang an Cin-  Pin, sonst interne Referenz", 0x04, true},
    {"Komparator pos. Eingang an Cin+ Pin, sonst Cin- Pin", 0x02, true},
    {"Komparatorausgang an Cout-Pin", 0x40, false},
    {"Komparatorausgang invertiert", 0x20, false},
    {"Komparatorausgang als TMR0-Takt", 0x10, false},
    {"Wake-Up, wenn Komparator umschaltet", 0x01, false},
}};

void Choice::fill(std::vector<std::string> entries, int selected) {
  items = std::move(entries);
  // Example: two entries with selected 7 give index 1; an empty list gives -1.
  index = items.empty() ? -1 : std::clamp(selected, 0, static_cast<int>(items.size()) - 1);
}

void Choice::select(int i) {
  // An index out of range leaves the selection unchanged.
  if (i >= 0 && i < static_cast<int>(items.size())) index = i;
}

const char* pinFunctionName(PinFunction f) {
  // The names are indexed by PinFunction's value, so they follow the enum's order.
  static const char* const kNames[] = {"Input", "Output", "Analog", "VRef", "VRef +", "VRef -"};
  return kNames[static_cast<int>(f)];
}

bool PinCell::isVRef() const {
  if (!exists()) return false;
  PinFunction f = function();
  return f == PinFunction::VRef || f == PinFunction::VRefPlus || f == PinFunction::VRefMinus;
}

bool PinCell::take(PinFunction f) {
  auto it = std::find(offered.begin(), offered.end(), f);
  // A function the pin does not offer returns false and leaves its current function unchanged.
  if (it == offered.end()) return false;
  index = static_cast<int>(it - offered.begin());
  return true;
}

// ---------------------------------------------------------------- the model

std::string PicParameterModel::deviceOf(const std::string& line) {
  auto words = deviceLineWords(line);
  // Example: "define device = 16F84, xt_osc" gives the words "=", "16F84" and "XT_OSC", so "16F84"
  // is returned. A line without a name after DEVICE gives kDefaultPicDevice.
  if (!words.empty() && words.front() == "=") words.erase(words.begin());
  return words.empty() ? kDefaultPicDevice : words.front();
}

void PicParameterModel::load(const std::string& line, const std::string& device, PicDeviceFacts facts) {
  changeDevice(device, std::move(facts));
  // The line is written back as the program writes its statements.
  const size_t at = upperCase(line).find("DEVICE");
  // The line counts as upper case when the DEVICE word itself is written in capitals at the place
  // where it was found.
  m_upperCase = at != std::string::npos && line.compare(at, 6, "DEVICE") == 0;
  auto words = deviceLineWords(line);
  if (!words.empty() && words.front() == "=") words.erase(words.begin());
  // After the "=" and the device name are dropped, only the option words remain.
  if (!words.empty()) words.erase(words.begin());
  // This is reset before applying the options, because a "*" word sets it again.
  m_adNotStarted = false;
  applyOptions(words);
  setTris();
}

void PicParameterModel::changeDevice(const std::string& device, PicDeviceFacts facts) {
  m_device = device;
  m_facts = std::move(facts);
  pins = m_facts.pins;
  adValue = 0;
  adOk = true;
  vrefHint = false;
  comparatorBoxes = {};
  // Devices of comparator kind 2 or more start with value 7. The value -1 keeps compose from
  // writing any cmcfg word. Kind 1 takes its value from the boxes in compose.
  comparatorValue = m_facts.comparatorKind >= 2 ? 7 : -1;
  fillLists();
  setTris();
}

void PicParameterModel::fillLists() {
  const PicDeviceFacts& f = m_facts;
  std::vector<std::string> oscEntries;
  for (char d : f.oscDigits) oscEntries.push_back(kOscNames[d - '0']);
  osc.fill(oscEntries, 0);
  // Each device-specific Choice is cleared and filled only when the device has that feature, so
  // the other methods can test it with enabled().
  osc2.clear();
  if (!f.osc2Pin.empty())
    osc2.fill(
        {"CLKOUT (" + f.osc2Pin + ": frequency out)", "I/O    (" + f.osc2Pin + ": digital input/output)"}, 0);
  osc1.clear();
  if (!f.osc1Pin.empty())
    osc1.fill({"CLKIN (" + f.osc1Pin + ": frequency in)", "I/O   (" + f.osc1Pin + ": digital input/output)"},
              0);
  mclr.clear();
  if (!f.mclrPin.empty()) mclr.fill({f.mclrPin + " = I/O (Reset intern)", "Reset am Pin MCLR"}, 1);
  powerUp.clear();
  if (f.powerUp) powerUp.fill({"Power-Up Timer off", "Power-Up Timer on"}, 0);
  pullUps.clear();
  if (f.pullUps) pullUps.fill({"Pullup an RB aktiv", "Pullup an RB aus"}, 1);
  wakeUp.clear();
  if (f.wakeUp) wakeUp.fill({"Reset bei \"pin change\"", "kein Reset bei \"pin change\""}, 1);
  brownOut.clear();
  if (f.brownOut) brownOut.fill({"Reset bei Unterspannung AUS", "Reset bei Unterspannung EIN"}, 1);
  for (Choice* c : {&watchdog, &protect, &timer0Clock, &timer0Edge, &prescaler, &prescalerValue, &justify})
    c->clear();
  // Without a found section, the general choices stay cleared and no prescaler values are built.
  if (!f.found) return;
  watchdog.fill({"WDT off", "WDT on"}, 0);
  protect.fill({"Code NICHT auslesegeschützt", "Code auslesegeschützt"}, 0);
  timer0Clock.fill({"interner Takt (1/4 Osz.Freq.)", "Takt am T0CKI-Pin"}, 1);
  timer0Edge.fill({"steigende Flanke", "fallende Flanke"}, 1);
  prescaler.fill({"Timer 0", "Watchdog"}, 1);
  if (f.adBits >= 9) justify.fill({"linksbündig", "rechtsbündig"}, 0);
  // This runs last, because the prescaler values depend on the prescaler choice filled just above.
  rebuildPrescalerValues();
}

void PicParameterModel::rebuildPrescalerValues() {
  if (!prescaler.enabled()) {
    prescalerValue.clear();
    return;
  }
  // The current ratio's position is kept across rebuilds; fill clamps it if the list is shorter.
  int position = prescalerValue.enabled() ? prescalerValue.index : kNoPrescalerPosition;
  bool toWatchdog = prescaler.index == 1;
  std::vector<std::string> entries;
  for (int k = 0; k < kPrescalerSteps; ++k)
    entries.push_back("1:" + std::to_string(1 << (toWatchdog ? k : k + 1)));
  prescalerValue.fill(entries, position);
}

void PicParameterModel::applyOptions(const std::vector<std::string>& words) {
  // These defaults apply only when the line lacks the words that change them (osc2_io, t0cs_int).
  osc2.select(0);
  timer0Clock.select(1);
  m_keptWords.clear();
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string next = i + 1 < words.size() ? words[i + 1] : std::string();
    if (!applyOption(words[i], next)) {
      // Words the model does not handle are kept in lower case, and compose appends them at the
      // end of the line.
      m_keptWords.push_back(lowerCase(words[i]));
      continue;
    }
    // ADCFG 7 and ANSEL 5 take their number from the next word.
    if ((words[i] == "ADCFG" || words[i] == "ANSEL" || words[i] == "ANSELH") && digitsValue(next)) ++i;
  }
  if (m_pendingAnalog || m_pendingAnalogHigh)
    applyAnalogValue(m_pendingAnalog.value_or(0) | m_pendingAnalogHigh.value_or(0) << 8);
  m_pendingAnalog.reset();
  m_pendingAnalogHigh.reset();
}

// One option word of the line; false when the dialog does not set it (the word is kept).
bool PicParameterModel::applyOption(const std::string& word, const std::string& next) {
  struct Pair {
    const char* off;
    const char* on;
    Choice PicParameterModel::*choice;
    int offIndex;
  };
  static const Pair kPairs[] = {
      {"WDT_OFF", "WDT_ON", &PicParameterModel::watchdog, 0},
      {"WDTEN_OFF", "WDTEN_ON", &PicParameterModel::watchdog, 0},
      {"PWRTE_OFF", "PWRTE_ON", &PicParameterModel::powerUp, 0},
      {"PWRTEN_OFF", "PWRTEN_ON", &PicParameterModel::powerUp, 0},
      {"PROTECT_OFF", "PROTECT_ON", &PicParameterModel::protect, 0},
      {"CP_OFF", "CP_ON", &PicParameterModel::protect, 0},
      {"RBPU_OFF", "RBPU_ON", &PicParameterModel::pullUps, 1},
      {"GPPU_OFF", "GPPU_ON", &PicParameterModel::pullUps, 1},
      {"GPWU_OFF", "GPWU_ON", &PicParameterModel::wakeUp, 1},
      {"BODEN_OFF", "BODEN_ON", &PicParameterModel::brownOut, 0},
      {"MCLR_EXT", "MCLR_INT", &PicParameterModel::mclr, 1},
      {"MCLRE_ON", "MCLRE_OFF", &PicParameterModel::mclr, 1},
      {"T0SE1", "T0SE0", &PicParameterModel::timer0Edge, 1},
      {"PSA1", "PSA0", &PicParameterModel::prescaler, 1},
  };
  for (const Pair& p : kPairs) {
    // Words arrive upper-cased from deviceLineWords. offIndex is the list entry that the off word
    // selects, and the on word selects the other entry.
    bool off = word == p.off, on = word == p.on;
    if (!off && !on) continue;
    Choice& c = this->*p.choice;
    // A known word for a feature this device lacks is kept rather than dropped.
    if (!c.enabled()) return false;
    c.select(off ? p.offIndex : 1 - p.offIndex);
    // The prescaler's target changes the ratio list, so the list is rebuilt right away.
    if (p.choice == &PicParameterModel::prescaler) rebuildPrescalerValues();
    return true;
  }
  static const char* const kOscVariants[][2] = {
      {"ERCP_OSC", "erc_osc"}, {"ERCC_OSC", "erc_osc"}, {"IRCP_OSC", "irc_osc"}, {"IRCC_OSC", "irc_osc"}};
  std::string oscWord = lowerCase(word);
  for (const auto& v : kOscVariants)
    if (word == v[0]) oscWord = v[1];
  // Without a choice of oscillators the line says irc_osc (10F200): that is the one it has.
  if (oscWord == "irc_osc" && osc.items.size() < 2) return true;
  for (int d = 0; d < 6; ++d) {
    if (oscWord != kOscWords[d]) continue;
    size_t pos = m_facts.oscDigits.find(static_cast<char>('0' + d));
    // An oscillator word the device does not offer returns false, so it is kept.
    if (pos == std::string::npos) return false;
    osc.select(static_cast<int>(pos));
    return true;
  }
  if (word == "OSC2_IO" && osc2.enabled()) return osc2.select(1), true;
  if (word == "T0CS_INT" && timer0Clock.enabled()) return timer0Clock.select(0), true;
  // The digit after PSV is the position in the ratio list. Example: PSV7 selects the eighth ratio.
  if (word.size() == 4 && startsWith(word, "PSV") && word[3] >= '0' && word[3] <= '7' &&
      prescalerValue.enabled())
    return prescalerValue.select(word[3] - '0'), true;
  if (startsWith(word, "CMCFG") && m_facts.comparatorKind > 0) {
    auto n = digitsValue(word.substr(5));
    if (!n) return false;
    comparatorValue = *n;
    for (size_t k = 0; k < kComparatorBoxes.size(); ++k) {
      bool set = (*n & kComparatorBoxes[k].value) != 0;
      // Each box's tick state is derived from its bit: ticked when the bit matches whenTicked.
      comparatorBoxes[k] = kComparatorBoxes[k].whenTicked ? set : !set;
    }
    return true;
  }
  if (m_facts.adFamily >= 0) {
    // ANSELH is tested first, because an ANSELH word also starts with ANSEL.
    bool high = startsWith(word, "ANSELH");
    if (high || startsWith(word, "ADCFG") || startsWith(word, "ANSEL")) {
      std::string digits = word.substr(high ? 6 : 5);
      // A bare prefix such as "ADCFG" takes its number from the next word; "ANSEL5" takes the 5
      // after the prefix.
      auto n = digits.empty() ? digitsValue(next) : digitsValue(digits);
      if (!n) return false;
      (high ? m_pendingAnalogHigh : m_pendingAnalog) = *n;
      return true;
    }
    if ((word == "R" || word == "L") && justify.enabled()) return justify.select(word == "R" ? 1 : 0), true;
    if (word == "*") return m_adNotStarted = true, true;
  }
  return false;
}

// Family 0 numbers the analog pins as the data sheets number their channels: RA first, then RC,
// RB, RD, RE, each from bit 0 up (12F675: RA4 is AN3; 16F690: RC6 is AN8). Bit k = channel k.
template <class Pins, class F>
void forEachChannel(Pins& pins, F visit) {
  // Only pins for which analogCapable holds get a channel number, so the numbers have no gaps.
  int channel = 0;
  for (int p : kChannelOrder)
    for (auto& pin : pins[p])
      if (analogCapable(pin)) visit(pin, channel++);
}

int PicParameterModel::analogChannelMask() const {
  int mask = 0;
  forEachChannel(pins, [&](const PinCell& pin, int channel) {
    // A pin used as a reference also counts as an analog channel.
    if (pin.function() == PinFunction::Analog || pin.isVRef()) mask |= 1 << channel;
  });
  return mask;
}

void PicParameterModel::applyAnalogValue(int value) {
  const int family = m_facts.adFamily;
  if (family == 0) {
    forEachChannel(pins, [&](PinCell& pin, int channel) {
      if (value & (1 << channel)) {
        // A pin that is already a reference keeps that function. A pin that does not offer Analog
        // is left unchanged by take.
        if (!pin.isVRef()) pin.take(PinFunction::Analog);
      } else if (pin.function() == PinFunction::Analog || pin.isVRef()) {
        // Channels whose bit is clear go back to Input, but only when they were analog or
        // reference pins.
        pin.take(PinFunction::Input);
      }
    });
    return;
  }
  // Families other than 0 look up the row whose value matches and apply its RA and RE patterns.
  // With no matching row, the pins stay as they are, but the value is still stored.
  adValue = value;
  std::vector<AdRow> rows = adRows(family);
  if (family == 4) rows.push_back(kFamily4All);
  for (const AdRow& row : rows) {
    if (row.value != value) continue;
    applyPattern(pins[0], row.ra);
    applyPattern(pins[4], row.re);
    if (family == 4) applyPattern(pins[1], kFamily4Rb);
    return;
  }
}

void PicParameterModel::computeAdValue() {
  const int family = m_facts.adFamily;
  adOk = true;
  vrefHint = false;
  if (family < 0) return;
  if (family == 0) {
    adValue = analogChannelMask();
    // On family 0 the hint appears when any RA or RB pin is a reference.
    for (int p : {0, 1})
      for (const PinCell& pin : pins[p]) vrefHint |= pin.isVRef();
    return;
  }
  if (family == 4) {
    vrefHint = true;
    // On family 4 the value is set only when RA, RB and RE all match, otherwise the earlier value
    // stays.
    if (portMatches(pins[0], m_patterns[0], kFamily4All.ra) &&
        portMatches(pins[1], m_patterns[1], kFamily4Rb) &&
        portMatches(pins[4], m_patterns[4], kFamily4All.re))
      adValue = kFamily4All.value;
    return;
  }
  // A device without RE matches any RE pattern.
  const bool noRe = m_patterns[4] == "XXXXXXXX";
  // The first row whose patterns match gives the value. When no row matches, adOk turns false and
  // adValue keeps its old value.
  for (const AdRow& row : adRows(family)) {
    if (portMatches(pins[0], m_patterns[0], row.ra) &&
        (noRe || portMatches(pins[4], m_patterns[4], row.re))) {
      adValue = row.value;
      return;
    }
  }
  adOk = false;
}

void PicParameterModel::setTris() {
  for (int p = 0; p < kPortCount; ++p) {
    int value = 0;
    std::string pattern;
    // The pattern is built from bit 7 down, so its first character is the highest bit. Example: RA
    // with bit 0 analog, bit 1 output, bits 2 to 5 input and bits 6 to 7 absent gives value 61 and
    // pattern "XXDDDDDA".
    for (int b = kPortBits - 1; b >= 0; --b) {
      const PinCell& pin = pins[p][b];
      if (!pin.exists()) {
        pattern += 'X';
        continue;
      }
      PinFunction f = pin.function();
      // A reference input is an input pin as well.
      if (f != PinFunction::Output) value |= 1 << b;
      pattern += f == PinFunction::Analog ? 'A' : pin.isVRef() ? 'V' : 'D';
    }
    m_tris[p] = value;
    m_patterns[p] = pattern;
  }
  // The A/D value is derived from the patterns just built, so it must be computed after them.
  computeAdValue();
}

std::string PicParameterModel::trisText(int port) const {
  int value = m_tris[port];
  // On RE, the upper four bits are forced to 1 when RE exists, and a device without RE shows 0.
  // Example: 7 becomes 247, shown as 247 followed by its hexDigits form.
  if (port == 4) value = pins[4][0].exists() ? value | 0xF0 : 0;
  return std::to_string(value) + " (" + hexDigits(value, 2) + "H)";
}

int PicParameterModel::comparatorFromBoxes() const {
  int value = 0;
  for (size_t k = 0; k < kComparatorBoxes.size(); ++k)
    if (comparatorBoxes[k] == kComparatorBoxes[k].whenTicked) value += kComparatorBoxes[k].value;
  return value;
}

// ", adcfg7,L" — or on a device whose A/D pins are chosen in ANSEL, ", ansel5" (with ANSELH
// where the device has it): the compiler takes ADCFG only on devices without ANSEL.
std::string PicParameterModel::analogWords() const {
  std::string text;
  if (m_facts.adFamily == 0 && m_facts.hasAnsel) {
    text = ", ansel" + std::to_string(adValue & 0xFF);
    if (m_facts.hasAnselh) text += ", anselh" + std::to_string(adValue >> 8 & 0xFF);
  } else {
    text = ", adcfg" + std::to_string(adValue);
  }
  if (justify.enabled()) text += justify.index == 1 ? ",R" : ",L";
  if (m_adNotStarted) text += ",*";
  return text;
}

std::string PicParameterModel::compose() {
  if (m_facts.comparatorKind == 1) comparatorValue = comparatorFromBoxes();
  // The ratio list is rebuilt so that it matches the current prescaler target before its index is
  // written.
  rebuildPrescalerValues();
  std::string line = "         define device " + m_device;
  auto add = [&line](const std::string& word) { line += ", " + word; };
  auto contains = [](const std::string& s, const char* part) { return s.find(part) != std::string::npos; };
  // This mirrors applyOption, which accepts irc_osc when the device has fewer than two
  // oscillators.
  if (osc.items.size() < 2) add("irc_osc");
  else add(kOscWords[m_facts.oscDigits[osc.index] - '0']);
  if (powerUp.enabled()) {
    std::string w = powerUp.index == 1 ? "pwrte_on" : "pwrte_off";
    // With noDefaults set, only the non-default setting is written: pwrte_on and protect_on, but
    // boden_off.
    if (!noDefaults || contains(w, "on")) add(w);
  }
  // The watchdog is always written: the list proposes "off", the configuration word's erased
  // state is "on", so a line without the word would read back as the other setting.
  if (watchdog.enabled()) add(watchdog.index == 1 ? "wdt_on" : "wdt_off");
  if (osc2.enabled() && osc2.index == 1) add("osc2_io");
  if (mclr.enabled() && mclr.index == 0) add("mclr_int");
  if (protect.enabled()) {
    std::string w = protect.index == 1 ? "protect_on" : "protect_off";
    if (!noDefaults || contains(w, "on")) add(w);
  }
  if (pullUps.enabled() && pullUps.index == 0) add("rbpu_on");
  if (wakeUp.enabled() && wakeUp.index == 0) add("gpwu_on");
  if (brownOut.enabled()) {
    std::string w = brownOut.index == 1 ? "boden_on" : "boden_off";
    if (!noDefaults || contains(w, "off")) add(w);
  }
  if (timer0Clock.enabled() && timer0Clock.index == 0) add("t0cs_int");
  if (timer0Edge.enabled() && timer0Edge.index == 0) add("t0se0");
  // Prescaler to the watchdog at 1:128 is the OPTION register's reset state.
  const bool prescalerAtReset = prescaler.index == 1 && prescalerValue.index == 7;
  if (prescaler.enabled() && !(noDefaults && prescalerAtReset)) {
    add(prescaler.index == 0 ? "psa0" : "psa1");
    // The ratio is written as its list position, which PSV reads back in applyOption.
    add("psv" + std::to_string(prescalerValue.index));
  }
  if (m_facts.adFamily >= 0) line += analogWords();
  if (comparatorValue >= 0) add("cmcfg" + std::to_string(comparatorValue));
  // Upper-casing happens before the kept words are appended, so those stay in lower case.
  if (m_upperCase) line = upperCase(line);
  for (const std::string& w : m_keptWords) add(w);
  return line;
}

std::string PicParameterModel::finalLine() {
  std::string line = compose();
  while (!line.empty() && (line.back() == ' ' || line.back() == ',')) line.pop_back();
  return line;
}

}  // namespace ky::tav
