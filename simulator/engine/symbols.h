// Names of a built program: labels and registers from the assembler's listing (its SYMBOLS part)
// and the BASIC variables the compiler's symbol file (NAME.tds) adds, as RAM addresses the way
// gpsim numbers its registers.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace ky::sim {

class Symbols {
 public:
  // Reads NAME.LST (the device name too) and, when it exists, NAME.tds beside it; false when the
  // listing cannot be read.
  bool readListing(const std::string& lstPath);
  void readTds(const std::string& tdsPath);

  // "XV", "xv", "ARG1+1", "$20", "0x20", "32": an address, or nothing for an unknown name.
  std::optional<uint32_t> address(const std::string& text) const;
  const std::string& device() const { return m_device; }
  void add(const std::string& name, uint32_t value) { m_values[upper(name)] = value; }

 private:
  static std::string upper(std::string text);
  uint32_t realAddress(uint32_t listed) const;

  std::map<std::string, uint32_t> m_values;
  std::string m_device;
};

}  // namespace ky::sim
