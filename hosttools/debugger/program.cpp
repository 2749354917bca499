/*
 * Builds a DebugProgram from the files beside BASE. load first reads the main .bas and each of its
 * include files in the order the compiler reads them, which gives a table from the compiler's
 * running line count to a file and line. It then scans the listing, where each source comment sets
 * the current count and text and the hook instruction after it becomes a Statement with an
 * address. If the listing holds any statements, variables come from the .tds symbol file, and
 * array sizes come from the DEFINE ... AUTO(n) lines of the sources that were already read. After
 * loading, statements are found by exact address with a binary search, or by file and line with a
 * linear scan.
 */
#include "hosttools/debugger/program.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <regex>

#include "common/paths.h"
#include "common/textfile.h"

namespace ky::host {
namespace {

// Where the compiler's listing and symbol file put a banked variable: bank * 128 + offset.
constexpr unsigned kBankSize = 128;

// Only blanks and tabs are cut. A text of nothing but blanks gives an empty string.
std::string trim(const std::string& text) {
  size_t a = text.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  size_t b = text.find_last_not_of(" \t");
  return text.substr(a, b - a + 1);
}

// Keeps the trailing separator so the result can be put straight in front of a name:
// "src/main.bas" gives "src/", and a bare name gives "".
std::string folderPart(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The name of an $INCLUDE line as the compiler opens it: quotes dropped, ".inc" when the name
// has no extension, beside the main file unless it names a folder.
std::string includeName(const std::string& operand, const std::string& sourceFolder) {
  // For example, `$INCLUDE "lib"` read from "src/main.bas" opens "src/lib.inc".
  std::string name = trim(operand);
  name.erase(std::remove(name.begin(), name.end(), '"'), name.end());
  name = toNativeSeparators(trim(name));
  // Only the file-name part is checked for a dot, so a dot in a folder name does not count as an
  // extension.
  if (fileNamePart(name).find('.') == std::string::npos) name += ".inc";
  // A name starting with "/" is used as it stands. Any other name is taken relative to the folder
  // of the file that includes it.
  return name.starts_with("/") ? name : sourceFolder + name;
}

}  // namespace

// For example, a signed word array of 3 reads "signed word(3)". A Bit variable still gets the
// "signed " prefix if isSigned is set.
std::string Variable::typeText() const {
  std::string text = kind == VarKind::Bit     ? "bit"
                     : kind == VarKind::Word  ? "word"
                     : kind == VarKind::DWord ? "dword"
                                              : "byte";
  if (isSigned) text = "signed " + text;
  if (elements > 1) text += "(" + std::to_string(elements) + ")";
  return text;
}

// Takes an optional '-' and then a "$", "0x" or "%" prefix: "-$1F" gives -31 and "%101" gives 5.
// Without a prefix the digits are read as decimal.
std::optional<long long> parseValue(const std::string& raw) {
  std::string text = trim(raw);
  bool negative = !text.empty() && text[0] == '-';
  if (negative) text = trim(text.substr(1));
  int base = 10;
  if (text.starts_with("$")) {
    base = 16;
    text = text.substr(1);
  } else if (text.starts_with("0x") || text.starts_with("0X")) {
    base = 16;
    text = text.substr(2);
  } else if (text.starts_with("%")) {
    base = 2;
    text = text.substr(1);
  }
  // An empty digit string is refused, and so is one longer than 12 characters, which keeps the
  // magnitude small before strtoll.
  if (text.empty() || text.size() > 12) return std::nullopt;
  char* end = nullptr;
  long long value = std::strtoll(text.c_str(), &end, base);
  // Anything left after the digits refuses the whole text, so "12x" gives nothing rather than 12.
  if (*end != '\0') return std::nullopt;
  return negative ? -value : value;
}

ProgramFault DebugProgram::load(const std::string& base) {
  *this = DebugProgram();
  auto listing = readLines(base + ".LST");
  // Without a listing nothing else is read, and the sources stay empty as well.
  if (!listing) return ProgramFault::NoListing;
  readSources(base);
  readListing(*listing);
  // A listing with no hooks means the program was built without $DEBUG. Variables are then not
  // read.
  if (m_statements.empty()) return ProgramFault::NoDebug;
  readVariables(base);
  return ProgramFault::None;
}

// The compiler counts the physical lines it reads, include files read where their $INCLUDE
// stands; the listing's source comments carry that count.
void DebugProgram::readSources(const std::string& base) {
  // A recursive lambda that passes itself along. Each $INCLUDE is read at the point where it
  // stands, so m_counted grows in the compiler's own line order. Includes nest at most 8 deep. A
  // file that cannot be read is skipped and adds no lines to the count.
  auto read = [&](auto& self, const std::string& path, int depth) -> void {
    auto lines = readLines(path);
    if (!lines) return;
    // The index is taken before the push_back calls, so m_files and m_lines stay parallel by
    // index.
    const int file = static_cast<int>(m_files.size());
    m_files.push_back(resolveFile(path));
    m_lines.push_back(*lines);
    for (size_t k = 0; k < lines->size(); ++k) {
      m_counted.push_back({m_files[static_cast<size_t>(file)], static_cast<int>(k + 1)});
      std::string text = trim((*lines)[k]);
      // The trimmed line must be longer than the 8-character keyword, so a bare "$INCLUDE" is
      // ignored. The keyword is compared after upper(), so any case matches.
      if (depth < 8 && text.size() > 8 && upper(text.substr(0, 8)) == "$INCLUDE")
        self(self, includeName(text.substr(8), folderPart(path)), depth + 1);
    }
  };
  read(read, base + ".bas", 0);
}

// A source comment line, found by the marker, sets count and text. Every hook line after it, up to
// the next comment, becomes a Statement carrying that count and text.
void DebugProgram::readListing(const std::vector<std::string>& lines) {
  static const std::regex kHeader(R"(listing of .*, device (\S+))");
  static const std::regex kHook(R"(^([0-9A-Fa-f]{4,6}) .*\bmovlw\s+\$ & 255\s*$)");
  const std::string marker = ";\xF8~\xF8";
  // The count stays 0 until the first source comment, so any hooks before it are skipped at the
  // check further down.
  int count = 0;
  std::string text;
  std::smatch m;
  static const std::regex kPlace(R"(^\s*=([0-9A-Fa-f]+)\s+\d+\s+APCNT_([HL])\s+EQU\b)");
  for (const std::string& line : lines) {
    // Only the first header that matches sets the device.
    if (m_device.empty() && std::regex_search(line, m, kHeader)) m_device = upper(m[1]);
    if (std::regex_search(line, m, kPlace))
      (m[2] == "H" ? m_placeHigh : m_placeLow) = static_cast<unsigned>(std::stoul(m[1], nullptr, 16));
    // The five characters right after the marker hold the count, and the rest of the line is the
    // statement text. A line too short to hold the five characters is not taken as a source
    // comment.
    if (size_t at = line.find(marker); at != std::string::npos && line.size() >= at + marker.size() + 5) {
      // atoi stops at the first character that is not a digit, so padding after the number does no
      // harm.
      count = std::atoi(line.substr(at + marker.size(), 5).c_str());
      text = line.substr(at + marker.size() + 5);
      continue;
    }
    if (count <= 0 || !std::regex_search(line, m, kHook)) continue;
    Statement st;
    st.address = static_cast<unsigned>(std::stoul(m[1], nullptr, 16));
    st.text = text;
    // A count of 12 looks up m_counted[11]. A count past the end of the table means the sources no
    // longer match the listing.
    if (static_cast<size_t>(count) <= m_counted.size()) {
      const SourceLine& where = m_counted[static_cast<size_t>(count - 1)];
      // The index is found by comparing paths, so a file included twice maps to its first index.
      st.file = static_cast<int>(std::find(m_files.begin(), m_files.end(), where.file) - m_files.begin());
      st.line = where.line;
    } else {
      // The file index keeps its default of 0, the main file.
      st.line = count;  // the sources changed since the build: the count is the best guess
    }
    m_statements.push_back(st);
  }
  // Sorted so that statementAt can use a binary search.
  std::sort(m_statements.begin(), m_statements.end(),
            [](const Statement& a, const Statement& b) { return a.address < b.address; });
}

// Both halves must have been found in the listing; one alone gives nothing.
std::optional<std::pair<unsigned, unsigned>> DebugProgram::stopPlaceRegisters() const {
  if (!m_placeHigh || !m_placeLow) return std::nullopt;
  return std::pair{*m_placeHigh, *m_placeLow};
}

// Each symbol line reads NAME~K<bank>~<offset>, with an optional ",<bit>". For example, bank 1
// offset 5 gives address 133.
void DebugProgram::readVariables(const std::string& base) {
  static const std::regex kLine(R"(([^~]+)~([A-Z])(\d+)~(\d+)(?:,(\d))?)");
  static const std::regex kArray(R"(^\s*DEFINE\s+(\w+)\s*=?\s*AUTO\s*\(\s*([$%]?[0-9A-Fa-f]+)\s*\))",
                                 std::regex::icase);
  auto lines = readLines(base + ".tds");
  if (!lines) return;
  std::smatch m;
  for (const std::string& raw : *lines) {
    std::string line = trim(raw);
    if (line == "SYMBOLE") break;  // the program's symbols end; the device's follow
    // regex_match needs the whole trimmed line to fit the pattern, so partial matches are skipped.
    if (!std::regex_match(line, m, kLine)) continue;
    Variable v;
    v.name = upper(m[1]);
    const char kind = m[2].str()[0];
    v.address = static_cast<unsigned>(std::stoul(m[3]) * kBankSize + std::stoul(m[4]));
    switch (kind) {
      case 'W': v.kind = VarKind::Word; break;
      case 'D': v.kind = VarKind::DWord; break;
      case 'I': v.kind = VarKind::Word, v.isSigned = true; break;   // AS INTEGER
      case 'S': v.isSigned = true; break;                           // AS SHORTINT
      case 'L': v.kind = VarKind::DWord, v.isSigned = true; break;  // AS LONGINT
      case 'B': break;
      default: continue;  // constants, registers
    }
    // A bit suffix turns any kind into Bit but keeps isSigned as the letter set it.
    if (m[5].matched) {
      v.kind = VarKind::Bit;
      v.bit = std::stoi(m[5]);
    }
    m_variables.push_back(v);
  }
  // DEFINE ... AUTO(n) lines are searched in every source file. Sizes from 2 to 256 are applied to
  // every variable with that name, and a later DEFINE overrides an earlier one.
  for (const auto& file : m_lines)
    for (const std::string& line : file) {
      if (!std::regex_search(line, m, kArray)) continue;
      auto size = parseValue(m[2]);
      for (Variable& v : m_variables)
        if (v.name == upper(m[1]) && size && *size > 1 && *size <= 256) v.elements = static_cast<int>(*size);
    }
}

// Only an exact address matches; an address inside a statement's code gives nullptr.
const Statement* DebugProgram::statementAt(unsigned address) const {
  auto it = std::lower_bound(m_statements.begin(), m_statements.end(), address,
                             [](const Statement& s, unsigned a) { return s.address < a; });
  return it != m_statements.end() && it->address == address ? &*it : nullptr;
}

// Picks the lowest line at or after `line` in that file. On a tie, the lowest address wins, so a
// line with several statements gives the one first in memory.
const Statement* DebugProgram::statementFrom(int file, int line) const {
  const Statement* best = nullptr;
  for (const Statement& s : m_statements)
    if (s.file == file && s.line >= line &&
        (!best || s.line < best->line || (s.line == best->line && s.address < best->address)))
      best = &s;
  return best;
}

// Matched case-insensitively and with blanks trimmed. If a name appears twice, the first defined
// wins.
const Variable* DebugProgram::variable(const std::string& name) const {
  const std::string wanted = upper(trim(name));
  for (const Variable& v : m_variables)
    if (v.name == wanted) return &v;
  return nullptr;
}

}  // namespace ky::host
