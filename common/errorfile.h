// Reading an error file the way the editor and the chain driver do: the last line that contains
// "ERROR:" marks a failure, and the number between "(" and ")" on it is the source line.
#pragma once
#include <string>
#include <vector>

namespace ky {

struct ErrorReport {
  bool failed = false;
  int line = 0;      // 0 when the error line carries no number
  std::string text;  // the whole "ERROR:" line
  std::string file;  // what stands before " (" on that line, e.g. "TEST.BAS"
};

ErrorReport parseErrorLines(const std::vector<std::string>& lines);

}  // namespace ky
