// The logic under the PIC parameter dialog: the device list, one device's facts from the device
// definition file, the option choices taken from a DEFINE DEVICE line, the pin table with its
// direction values and A/D pattern, and the line composed back from all of it.
//
// Worked example (16F877A, all pins digital, comparators off, defaults left out):
//   "         define device 16F877A, xt_osc, wdt_off, psa1, psv7, adcfg7,L, cmcfg7"
#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace ky::tav {

inline const std::string kDeviceSymbolFile = "default.equ";
inline const std::string kDeviceDefinitionFile = "ky_dod16.pic";
inline const std::string kDefaultPicDevice = "16F628";

constexpr int kPortCount = 5;  // RA .. RE
constexpr int kPortBits = 8;

// A drop-down list of the dialog: its entries and the selected one; no entries = disabled.
struct Choice {
  std::vector<std::string> items;
  int index = -1;

  bool enabled() const { return !items.empty(); }
  void fill(std::vector<std::string> entries, int selected);
  void clear() { fill({}, -1); }
  void select(int i);
};

enum class PinFunction { Input, Output, Analog, VRef, VRefPlus, VRefMinus };
const char* pinFunctionName(PinFunction f);

// One cell of the pin table: what the pin may do and what it does; nothing offered = no such pin.
struct PinCell {
  std::vector<PinFunction> offered;
  int index = 0;

  bool exists() const { return !offered.empty(); }
  PinFunction function() const { return offered[index]; }
  bool isVRef() const;
  // Selects the first offered entry of `f`; false when the pin does not offer it.
  bool take(PinFunction f);
};

using PinTable = std::array<std::array<PinCell, kPortBits>, kPortCount>;  // [port][bit]

// What the definition file says about one device, in the dialog's terms.
struct PicDeviceFacts {
  bool found = false;                                           // the section had at least one key line
  std::vector<std::pair<std::string, std::string>> properties;  // row title, shown value
  std::string oscDigits;  // offered oscillators: 0 LP, 1 XT, 2 HS, 3 RC, 4 ERC, 5 IRC
  std::string osc2Pin, osc1Pin, mclrPin;
  bool powerUp = false, pullUps = false, wakeUp = false, brownOut = false;
  int adFamily = -1;  // ADCFG; -1 = no A/D converter
  int adBits = 0;
  int comparatorKind = 0;
  bool hasAnsel = false, hasAnselh = false;
  PinTable pins;
};

// The dialog's property rows, in order.
const std::vector<std::string>& propertyTitles();

// Device names of the symbol file: ":NAME" lines whose name begins with "1" (or is KY_VANTA),
// without duplicates, sorted.
std::vector<std::string> picDeviceList(const std::vector<std::string>& symbolFileLines);

// The words after the first DEVICE of a line, upper case, split at blanks and commas.
std::vector<std::string> deviceLineWords(const std::string& line);
// "DEVICE 16F84" or "DEFINE DEVICE 16F877A, ...": the line the parameter dialog edits.
bool isDeviceLine(const std::string& line);

// The section of `device` in the definition file's lines.
PicDeviceFacts readPicDevice(const std::vector<std::string>& definitionLines, const std::string& device);

class PicParameterModel {
 public:
  // Starts from a statement line and the device's facts: the lists are filled for the device
  // and set from the line's options.
  void load(const std::string& line, const std::string& device, PicDeviceFacts facts);
  // Another device chosen in the list: its lists start from their defaults; the line's words
  // that the dialog does not set stay.
  void changeDevice(const std::string& device, PicDeviceFacts facts);

  // The device named in the line, or the default device when the line names none.
  static std::string deviceOf(const std::string& line);

  // Direction values, port patterns and the A/D value from the pin table.
  void setTris();
  // The statement line as the dialog shows it under "neu:".
  std::string compose();
  // The line written back: trailing blanks and commas removed.
  std::string finalLine();

  // Choosing the prescaler's owner rebuilds the value list with its position kept.
  void rebuildPrescalerValues();

  std::string trisText(int port) const;
  int trisValue(int port) const { return m_tris[port]; }
  std::string portPattern(int port) const { return m_patterns[port]; }

  const std::string& device() const { return m_device; }
  const PicDeviceFacts& facts() const { return m_facts; }

  Choice osc, osc2, osc1, mclr, powerUp, watchdog, protect, pullUps, wakeUp, brownOut;
  Choice timer0Clock, timer0Edge, prescaler, prescalerValue, justify;
  PinTable pins;
  bool noDefaults = true;  // "keine Defaultwerte"
  int adValue = 0;
  bool adOk = true;
  bool vrefHint = false;
  int comparatorValue = -1;
  std::array<bool, 8> comparatorBoxes{};  // comparator kind 1, in the order of kComparatorBoxes

 private:
  void fillLists();
  void applyOptions(const std::vector<std::string>& words);
  bool applyOption(const std::string& word, const std::string& next);
  void applyAnalogValue(int value);
  int analogChannelMask() const;
  void computeAdValue();
  int comparatorFromBoxes() const;
  std::string analogWords() const;

  std::string m_device;
  PicDeviceFacts m_facts;
  std::array<int, kPortCount> m_tris{};
  std::array<std::string, kPortCount> m_patterns;
  std::vector<std::string> m_keptWords;                     // options of the line the dialog does not set
  std::optional<int> m_pendingAnalog, m_pendingAnalogHigh;  // A/D words, applied after the others
  bool m_adNotStarted = false;                              // "*" after the A/D word: kept as written
  bool m_upperCase = false;                                 // the line was written in capitals
};

struct ComparatorBox {
  const char* text;
  int value;
  bool whenTicked;  // the value counts when ticked, else when not ticked
};
extern const std::array<ComparatorBox, 8> kComparatorBoxes;

}  // namespace ky::tav
