#include "assembler/device_info.h"

#include <algorithm>
#include <string_view>

#include "assembler/source_line.h"
#include "common/devicetable.h"
#include "common/paths.h"
#include "common/textfile.h"

namespace za {
namespace {

bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

int leadingNumber(std::string_view line) {
  size_t blank = line.find(' ');
  if (blank == std::string::npos) return -1;
  size_t p = blank + 1;
  while (p < line.size() && line[p] == ' ') ++p;
  int v = -1;
  for (; p < line.size() && line[p] >= '0' && line[p] <= '9'; ++p) v = (v < 0 ? 0 : v * 10) + (line[p] - '0');
  return v;
}

bool readSizesFromFile(DeviceInfo& info, const std::string& path, const ky::FileSystem& files) {
  auto lines = files.readLines(path);
  if (!lines) return false;
  bool inSection = false, found = false;
  int rom = -1, page = -1, eeprom = -1, erase = 0, lastPort = 7;
  const bool twelveBit = info.deviceClass == DeviceClass::Baseline12;
  // every DEVICE line reads the whole file: its lines are looked at, not copied
  const std::string header = ":" + info.name;
  for (const std::string& text : *lines) {
    std::string_view line = text;
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    if (!inSection) {
      if (line == header) inSection = found = true;
      continue;
    }
    if (line == ":") break;
    if (line.empty() || line[0] == ':' || line[0] == ' ') continue;
    if (startsWith(line, "ROM")) rom = leadingNumber(line);
    if (startsWith(line, "PAGE")) page = leadingNumber(line);
    if (startsWith(line, "EERAM")) eeprom = leadingNumber(line);
    if (startsWith(line, "ERASE")) erase = std::max(0, leadingNumber(line));
    // "I/O RE4": port E, register 9; a 14-bit core's tris stays with ports A to C
    if (twelveBit && startsWith(line, "I/O R") && line.size() > 5 && line[5] >= 'A' && line[5] <= 'E')
      lastPort = std::max(lastPort, 5 + (line[5] - 'A'));
  }
  if (!found || rom <= 0) return false;
  info.romWords = rom;
  info.pageWords = page > 0 ? page : rom;
  info.eepromBytes = eeprom > 0 ? eeprom : 0;
  info.lastTrisPort = lastPort;
  info.eraseBlock = erase;
  return true;
}

}  // namespace

std::string deviceNameFromOperands(const std::string& firstOperand) {
  std::string name = toUpper(trim(firstOperand));
  if (startsWith(name, "PIC")) name = name.substr(3);
  if (startsWith(name, "P") && name.size() > 1 && name[1] >= '0' && name[1] <= '9') name = name.substr(1);
  return name;
}

DeviceInfo describeDevice(const std::string& name, const std::string& deviceFile,
                          const ky::FileSystem& files) {
  DeviceInfo info;
  info.name = name;
  info.deviceClass = classOfDevice(name);
  if (!deviceFile.empty() && readSizesFromFile(info, deviceFile, files)) {
    info.sizesKnown = true;
    return info;
  }
  // Without the device definition file: the programmer's table knows the memory size, and a
  // page is 2048 words on every 14-bit core and 512 on every 12-bit core.
  int size = ky::codeWords(ky::deviceNumberByName(name));
  if (size > 0) {
    info.romWords = size;
    info.pageWords = info.deviceClass == DeviceClass::Baseline12 ? 512 : 2048;
    info.sizesKnown = true;
    return info;
  }
  // Unknown device: the largest memory of its core, so nothing valid is refused; for the 18
  // series that of the parts the suite serves (32 KB, one "page", 256 EEPROM bytes).
  if (info.deviceClass == DeviceClass::Series18) {
    info.romWords = info.pageWords = 16384;
    info.eepromBytes = 256;
    return info;
  }
  info.romWords = info.deviceClass == DeviceClass::Baseline12 ? 2048 : 8192;
  if (info.core() == Core::Enhanced14) {
    info.romWords = 32768;
    info.eepromBytes = 256;
  }
  info.pageWords = info.deviceClass == DeviceClass::Baseline12 ? 512 : 2048;
  return info;
}

}  // namespace za
