/*
 * Keeps only the last line containing "ERROR:" and takes the source line and file name from its
 * parenthesised part.
 */
#include "errorfile.h"

#include <cctype>

namespace ky {

ErrorReport parseErrorLines(const std::vector<std::string>& lines) {
  ErrorReport r;
  for (const auto& l : lines) {
    if (l.find("ERROR:") == std::string::npos) continue;
    // Reset on every matching line, so no field of an earlier error carries over.
    r = ErrorReport{};
    r.failed = true;
    r.text = l;
    size_t open = l.find('(');
    size_t close = open == std::string::npos ? open : l.find(')', open);
    if (close != std::string::npos) {
      std::string num = l.substr(open + 1, close - open - 1);
      int v = 0;
      bool digits = !num.empty() && num.size() < 10;
      for (char c : num) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
          digits = false;
          break;
        }
        v = v * 10 + (c - '0');
      }
      if (digits) r.line = v;
      std::string head = l.substr(0, open);
      while (!head.empty() && head.back() == ' ') head.pop_back();
      r.file = head;
    }
  }
  return r;
}

}  // namespace ky
