#include "simulator/gpsimhll/basic_view.h"

#include <unistd.h>

namespace du {

std::string basicViewCommand(const std::string& programFolder) {
  std::string path = programFolder + kBasicViewLibrary;
  // gpsim reads a quoted name up to the line's last quote, so only a line break cannot be said.
  if (path.find_first_of("\r\n") != std::string::npos) return {};
  if (::access(path.c_str(), R_OK) != 0) return {};
  return "module library \"" + path + "\"";
}

}  // namespace du
