/*
 * Loads message lines from a file and looks them up by number.
 */
#include "messages.h"

#include "textfile.h"

namespace ky {

bool MessageTable::load(const std::string& path) {
  auto lines = readLines(path);
  // On failure the table is emptied, so earlier messages are not kept.
  m_lines = lines ? std::move(*lines) : std::vector<std::string>{};
  return lines.has_value();
}

std::string MessageTable::text(int number) const {
  if (number >= 1 && static_cast<size_t>(number) <= m_lines.size()) return m_lines[number - 1];
  return std::to_string(number);
}

}  // namespace ky
