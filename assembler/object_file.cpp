#include "assembler/object_file.h"

#include <array>
#include <string_view>

#include "assembler/output_files.h"
#include "common/textfile.h"

namespace za {
namespace {

// Interim: the programmer's device table is the one source of these numbers; this short list
// stands in for it until the programmer library can be linked.
struct DeviceNumber { std::string_view name; int number; int eepromBytes; };
constexpr std::array<DeviceNumber, 12> kDeviceNumbers = {{
    {"16C54", 0, 0}, {"16C56", 2, 0}, {"16C57", 3, 0}, {"16C84", 5, 64},
    {"16F83", 33, 64}, {"16F84", 34, 64}, {"12C508", 20, 0}, {"12C509", 21, 0},
    {"16F873", 42, 128}, {"16F877", 45, 256}, {"16F627", 58, 128}, {"16F628", 59, 128},
}};

const DeviceNumber* findDevice(const std::string& name) {
  for (const auto& d : kDeviceNumbers)
    if (d.name == name) return &d;
  return nullptr;
}

uint8_t idByte(const std::string& id, size_t first) {
  auto digit = [](char c) { return c >= 'A' ? c - 'A' + 10 : c - '0'; };
  return static_cast<uint8_t>(digit(id[first]) * 16 + digit(id[first + 1]));
}

}  // namespace

int programmerDeviceNumber(const std::string& deviceName) {
  const DeviceNumber* d = findDevice(deviceName);
  return d ? d->number : -1;
}

bool writeObjectFile(const std::string& path, const Assembly& a) {
  std::vector<std::string> out;
  int codeWords = a.device.romWords;
  // Code records of 8 words up to and including the record that starts at the code size.
  for (int w = 0; w <= codeWords; w += 8) {
    std::vector<uint8_t> data;
    for (int k = 0; k < 8; ++k) {
      int32_t v = w + k < kIdAddress ? a.image[w + k] : -1;
      uint16_t word = v >= 0 ? static_cast<uint16_t>(v) : 0xFFFF;
      data.push_back(static_cast<uint8_t>(word & 0xFF));
      data.push_back(static_cast<uint8_t>(word >> 8));
    }
    out.push_back(hexRecord(w * 2, 0, data));
  }
  const DeviceNumber* dev = findDevice(a.device.name);
  int eeprom = dev ? dev->eepromBytes : 0;
  for (int e = 0; e < eeprom; e += 8) {
    std::vector<uint8_t> data;
    for (int k = 0; k < 8; ++k) {
      int32_t v = a.image[kEepromAddress + e + k];
      data.push_back(static_cast<uint8_t>(v >= 0 ? v & 0xFF : 0xFF));
      data.push_back(0);
    }
    out.push_back(hexRecord((kEepromAddress + e) * 2, 0, data));
  }
  std::string id = a.id;
  id.resize(4, '0');
  uint8_t number = static_cast<uint8_t>(dev ? dev->number : 0xFF);
  std::vector<uint8_t> trailer;
  if (number == 58 || number == 59 || (number >= 77 && number <= 80)) {
    trailer = {0, 0, idByte(id, 2), idByte(id, 0), static_cast<uint8_t>(a.configWord & 0xFF),
               static_cast<uint8_t>(a.configWord >> 8), number, 0};
  } else {
    trailer = {0, 0, idByte(id, 2), idByte(id, 0), number, static_cast<uint8_t>(a.configWord & 0xFF)};
  }
  std::string rec = hexRecord(0x1FFA, 0, trailer);
  out.push_back(rec);
  out.push_back(":00000001FF");
  return ky::writeLines(path, out);
}

}  // namespace za
