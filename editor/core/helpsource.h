// The help pages of the dialect, written once in editor/help/statements.txt and turned into the
// HTML page that context help opens at "#Marke_" + word.
#pragma once
#include <string>
#include <vector>

namespace ky::tav {

struct HelpEntry {
  std::vector<std::string> words;  // upper case, as in the compiler's keyword table
  std::vector<std::string> syntax;
  std::vector<std::string> example;
  std::string text;
  std::vector<std::string> programs;  // example programs of examples/ that use the words
};

// Blocks separated by blank lines: "= WORDS", ": syntax", "> example", "@ program.bas", text;
// "#" lines are remarks. A block without words is skipped.
std::vector<HelpEntry> parseHelpSource(const std::vector<std::string>& lines);

// One page: an index at "Help_Topic" with the example programs (linked as examples/NAME, the
// folder beside the page), then each entry with an anchor "Marke_WORD" per word.
std::string renderHelpHtml(const std::vector<HelpEntry>& entries);

}  // namespace ky::tav
