// The assembler output of one pass, kept in memory and written as a whole when the pass closes
// it: a 10,000-line program then costs one file write instead of thousands.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "common/filesystem.h"

namespace ky::compiler {

class OutputFile {
 public:
  void open(std::string path, ky::FileSystem& files = ky::diskFiles()) {
    m_path = std::move(path);
    m_files = &files;
    m_lines.clear();
    m_open = true;
  }
  bool isOpen() const { return m_open; }
  void line(std::string text) {
    if (m_open) m_lines.push_back(std::move(text));
  }
  // Writes the lines to the file (CP1252 bytes, CR LF, name found ignoring case) and closes; false when
  // writing failed.
  bool close();
  // Closes without writing anything.
  void drop() {
    m_open = false;
    m_lines.clear();
  }
  const std::vector<std::string>& lines() const { return m_lines; }
  std::vector<std::string>& lines() { return m_lines; }
  const std::string& path() const { return m_path; }

 private:
  std::string m_path;
  ky::FileSystem* m_files = nullptr;
  std::vector<std::string> m_lines;
  bool m_open = false;
};

}  // namespace ky::compiler
