// The parts of the shipped device file, in its order: tests that must leave none behind.
#pragma once
#include <string>
#include <vector>

#include "common/textfile.h"

namespace ky::test {

inline std::vector<std::string> shippedParts() {
  std::vector<std::string> names;
  auto lines = ky::readLines(std::string(KY_DATA_DIR) + "/Ky_DOD16.PIC");
  if (!lines) return names;
  for (const auto& l : *lines)
    if (l.size() > 1 && l[0] == ':' && l[1] != ' ') names.push_back(l.substr(1, l.find_last_not_of(' ')));
  return names;
}

}  // namespace ky::test
