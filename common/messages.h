// Numbered message tables: line k of the text file is message k. Without the file (or the line)
// a message reads as its own number, so a missing file never hides that something was reported.
#pragma once
#include <string>
#include <vector>

namespace ky {

class MessageTable {
 public:
  MessageTable() = default;
  explicit MessageTable(std::vector<std::string> lines) : m_lines(std::move(lines)) {}

  // Loads the file (name resolved without regard to case); false and an empty table when missing.
  bool load(const std::string& path);
  std::string text(int number) const;
  bool loaded() const { return !m_lines.empty(); }

 private:
  std::vector<std::string> m_lines;
};

}  // namespace ky
