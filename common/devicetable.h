// The devices the programmer knows. A device number (0..97) names a device everywhere: in the
// settings file, in the trailer record of object files and in every per-device decision; the
// numbers follow the order in which devices were added, so they are not sorted by name.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/deviceclass.h"

namespace ky {

constexpr int kNoDevice = -1;
constexpr int kDeviceCount = 98;
constexpr int kStartDevice = 34;  // 16F84, before the settings are read
constexpr int kSettingsDefaultDevice = 43;

struct DeviceInfo {
  int number;
  const char* name;      // without the "PIC" prefix, e.g. "16F84A"
  DeviceClass core;      // Baseline12 or Midrange14: the cores the programmer serves
  int pins;              // package pin count
  bool parallelPackage;  // the 28-pin package of the parallel-mode parts
  int algorithm;         // sent after 'D'
  int selectParameter;   // sent after the algorithm by newer firmware
  int codeWords;
  int eepromBytes;  // 0: no data EEPROM
  char erase;       // 'C', 'e', 'E' or 0 when the device cannot be erased electrically
  int blockFactor;  // words per program write
};

// Most per-device rules are lists of device-number ranges: deviceIn(d, {{42, 45}, {55, 57}}).
using DeviceRanges = std::initializer_list<std::pair<int, int>>;
bool deviceIn(int device, DeviceRanges ranges);

// nullptr for a number outside 0..97.
const DeviceInfo* deviceInfo(int number);

// Device number of a name, without regard to case and with or without "PIC" in front
// ("16f84", "PIC16F84"); kNoDevice when unknown.
int deviceNumberByName(std::string_view name);

// A part the suite compiles for (the device definition file, Ky_DOD16.PIC, has a section for it)
// that the board has no programming algorithm for: the sentence that says so. Empty when the
// table knows the part or the file does not name it.
std::string unprogrammablePartMessage(std::string_view name, const std::vector<std::string>& deviceFileLines);

// The name table: every name padded with blanks to 8 characters, in the order the selection grid
// shows them (by family prefix, then by the number, then by the suffix: "16F84" before "16F627").
const std::string& nameTableEntry(int nameIndex);
int nameIndexOfDevice(int number);     // -1 for an unknown device
int deviceAtNameIndex(int nameIndex);  // kNoDevice outside 0..97

// Device groups. Every predicate is false for numbers outside the table.
bool isTwelveBit(int number);
bool isParallelGroup(int number);   // 16C5x parts, programmed in mode 'P'
bool isOtherTwelveBit(int number);  // 12-bit parts programmed serially
bool isElectricallyErasable(int number);
bool hasCalibrationWord(int number);
bool keepsCalibrationWord(int number);  // erase and program write the calibration word back
bool hasDataEeprom(int number);

char programmingMode(int number);  // 'P' or 'S'

// Derived counts; 0 for numbers outside the table.
int programCount(int number);  // words announced to 'S'
int readCount(int number);     // words asked for with 'L'
int blankCheckCount(int number);
int fileWords(int number);  // words written to HEX files and shown in the grid
int codeWords(int number);
int dataBytes(int number);

// Socket picture for the package (1..7); 0 for numbers outside the table.
int socketPictureType(int number);

// Words shown and compared under this mask: 0x0FFF for 12-bit parts, 0x3FFF otherwise.
unsigned wordMask(int number);

// Whether a device whose configuration read back as `config` hides its code: the protection
// bit of the device is clear.
bool readProtected(int number, unsigned config);
// What a protected device gives instead of a word.
uint16_t scrambledWord(unsigned word, bool twelveBit);

}  // namespace ky
