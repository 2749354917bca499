#include "simulator/board/basiclines.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

#include "common/paths.h"

namespace ky::board {

namespace {

constexpr const char* kMarker = "\xF8~\xF8";

bool hexWord(const std::string& text, size_t at, size_t length) {
  if (text.size() < at + length) return false;
  for (size_t i = at; i < at + length; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  return true;
}

// `name` as the label of a listing line: right behind the listing's line number.
bool labelAt(const std::string& text, const char* name) {
  const size_t at = text.find(name);
  return at != std::string::npos && at >= 2 && text[at - 1] == ' ' &&
         std::isdigit(static_cast<unsigned char>(text[at - 2]));
}

}  // namespace

BasicLines BasicLines::fromListing(const std::string& listing) {
  BasicLines out;
  std::istringstream in(listing);
  int line = 0;
  for (std::string text; std::getline(in, text);) {
    if (auto m = text.find(kMarker); m != std::string::npos && text.size() >= m + 8) {
      // the frame and the library follow a blank or comment line's marker: no BASIC line of theirs
      std::string statement = ky::upper(text.substr(m + 8));
      statement.erase(0, statement.find_first_not_of(" \t"));
      while (!statement.empty() && std::isspace(static_cast<unsigned char>(statement.back())))
        statement.pop_back();
      bool code =
          !statement.empty() && statement[0] != '\'' && statement != "REM" && !statement.starts_with("REM ");
      line = code ? std::atoi(text.substr(m + 3, 5).c_str()) : 0;
      continue;
    }
    // the end-of-program label closes the program; the routines behind it are the library's
    if (text.find("END_X") != std::string::npos) line = 0;
    // the frame's labels open code of no BASIC line, even right behind a statement's marker
    // (on the 18 series the library stands between them, after the program's first lines)
    if (labelAt(text, "$_COLD") || labelAt(text, "$_START")) line = 0;
    // "0032 30FE           1     146           movlw ...": an address and a code word
    const size_t space = text.find(' ');
    if (line <= 0 || space < 4 || space > 6 || !hexWord(text, 0, space) || !hexWord(text, space + 1, 4))
      continue;
    uint32_t address = static_cast<uint32_t>(std::strtoul(text.substr(0, space).c_str(), nullptr, 16));
    out.m_lines.emplace(address, line);
    out.m_first.emplace(line, address);
  }
  return out;
}

std::optional<int> BasicLines::lineOf(uint32_t address) const {
  auto it = m_lines.find(address);
  return it == m_lines.end() ? std::nullopt : std::optional<int>(it->second);
}

std::optional<int> BasicLines::callerOf(uint32_t returnAddress, bool byteAddresses) const {
  if (!byteAddresses) return returnAddress >= 1 ? lineOf(returnAddress - 1) : std::nullopt;
  for (uint32_t back : {2u, 4u})
    if (returnAddress >= back)
      if (auto line = lineOf(returnAddress - back)) return line;
  return std::nullopt;
}

std::optional<uint32_t> BasicLines::firstAddress(int line) const {
  auto it = m_first.find(line);
  return it == m_first.end() ? std::nullopt : std::optional<uint32_t>(it->second);
}

std::vector<uint32_t> BasicLines::lineStarts() const {
  std::vector<uint32_t> out;
  for (const auto& [line, address] : m_first) out.push_back(address);
  return out;
}

}  // namespace ky::board
