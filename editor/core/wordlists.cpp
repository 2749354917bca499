/*
 * Reads and writes the two keyword list files and sorts the compiler's reserved words between
 * them. A colour name is matched against a fixed table of fourteen names after trimming blanks and
 * upper-casing, so " navy " finds 0,0,128.
 */
#include "editor/core/wordlists.h"

#include <array>
#include <cctype>

#include "common/paths.h"
#include "common/textfile.h"

namespace ky::tav {

namespace {

struct NamedColour {
  std::string_view name;
  Rgb rgb;
};

// clang-format off
constexpr std::array<NamedColour, 14> kColours = {{
    {"BLACK", {0, 0, 0}},       {"RED", {255, 0, 0}},      {"MAROON", {128, 0, 0}},
    {"LIME", {0, 255, 0}},      {"GREEN", {0, 128, 0}},    {"YELLOW", {255, 255, 0}},
    {"OLIVE", {128, 128, 0}},   {"BLUE", {0, 0, 255}},     {"NAVY", {0, 0, 128}},
    {"FUCHSIA", {255, 0, 255}}, {"PURPLE", {128, 0, 128}}, {"AQUA", {0, 255, 255}},
    {"TEAL", {0, 128, 128}},    {"GRAY", {128, 128, 128}},
}};
// clang-format on

std::string trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

}  // namespace

std::optional<Rgb> colourByName(std::string_view name) {
  const std::string wanted = upper(trimmed(std::string(name)));
  for (const auto& c : kColours)
    if (c.name == wanted) return c.rgb;
  return std::nullopt;
}

std::optional<WordList> readWordList(const std::string& path) {
  auto lines = readLines(path);
  if (!lines) return std::nullopt;
  WordList list;
  for (size_t i = 0; i < lines->size(); ++i) {
    std::string word = trimmed((*lines)[i]);
    if (i == 0) {
      list.colour = colourByName(word).value_or(Rgb{});
    } else if (!word.empty()) {
      list.words.push_back(upper(word));
    }
  }
  return list;
}

// Writes the colour name and words exactly as given, without the trimming and upper-casing that
// readWordList applies.
std::vector<std::string> wordListLines(const std::string& colourName, const std::vector<std::string>& words) {
  std::vector<std::string> lines{colourName};
  lines.insert(lines.end(), words.begin(), words.end());
  return lines;
}

// The "$" test comes first, so "$IF" is a directive although "$" is no letter. A lone "$" falls
// through to Operator, as do "<=" and "1ABC", while "A1_B" is a statement word.
WordKind kindOfReservedWord(std::string_view word) {
  if (!word.empty() && word[0] == '$' && word.size() > 1) return WordKind::Directive;
  if (word.empty() || !std::isalpha(static_cast<unsigned char>(word[0]))) return WordKind::Operator;
  for (char c : word)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return WordKind::Operator;
  return WordKind::Statement;
}

}  // namespace ky::tav
