// Reading an Intel HEX file back in tests that compare what was written with a reference.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "common/textfile.h"

namespace kytest {

// Byte address -> byte, extended linear addresses honoured.
inline std::map<int, int> hexBytesOfLines(const std::vector<std::string>& lines) {
  std::map<int, int> bytes;
  int upper = 0;
  for (const std::string& l : lines) {
    if (l.size() < 11 || l[0] != ':') continue;
    int count = std::stoi(l.substr(1, 2), nullptr, 16);
    int address = std::stoi(l.substr(3, 4), nullptr, 16);
    int type = std::stoi(l.substr(7, 2), nullptr, 16);
    if (type == 4) upper = std::stoi(l.substr(9, 4), nullptr, 16) << 16;
    if (type != 0) continue;
    for (int i = 0; i < count && 11 + 2 * i <= static_cast<int>(l.size()); ++i)
      bytes[upper + address + i] = std::stoi(l.substr(9 + 2 * i, 2), nullptr, 16);
  }
  return bytes;
}

// The same of a file; empty when the file cannot be read.
inline std::map<int, int> hexBytes(const std::string& path) {
  auto lines = ky::readLines(path);
  return lines ? hexBytesOfLines(*lines) : std::map<int, int>{};
}

}  // namespace kytest
