// What the assembler and the pager need to know about the target device: its core, its
// program-memory and page sizes, and its number in the programmer's device table.
#pragma once
#include <optional>
#include <string>

#include "assembler/instruction_set.h"
#include "common/deviceclass.h"
#include "common/filesystem.h"

namespace za {

using ky::DeviceClass;

// The suite's one rule (common/deviceclass.h).
inline DeviceClass classOfDevice(const std::string& name) { return ky::ClassOfDevice(name); }

struct DeviceInfo {
  std::string name = "16C84";  // as in the DEVICE line, upper case, without options
  DeviceClass deviceClass = DeviceClass::Midrange14;
  int romWords = 1024;
  int pageWords = 2048;
  int eepromBytes = 0;      // EERAM of the device file (18-series data EEPROM at F00000h)
  int lastTrisPort = 7;     // tris reaches ports 5 to this one: 9 where there is a port E (16F59)
  int eraseBlock = 0;       // ERASE: the flash erase block of self-programming (0: none given)
  bool sizesKnown = false;  // false: the fallback values above were used
  Core core() const { return deviceClass; }
  bool paged() const { return romWords > pageWords; }
};

// Reads ROM and PAGE for `name` from the device definition file (section ":NAME" up to ":"),
// falling back to the programmer's device table for the memory size.
DeviceInfo describeDevice(const std::string& name, const std::string& deviceFile,
                          const ky::FileSystem& files = ky::diskFiles());

// "device  16F84,wdt_on,protect_off" gives 16F84.
std::string deviceNameFromOperands(const std::string& firstOperand);

}  // namespace za
