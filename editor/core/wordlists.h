// The keyword files "Keyword.dat" (statement words) and "Directiv.dat" (directives) of the
// program folder: line 1 names the colour of the file's words, every further line is one word.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ky::tav {

inline const std::string kKeywordFile = "Keyword.dat";
inline const std::string kDirectiveFile = "Directiv.dat";

struct Rgb {
  int red = 0, green = 0, blue = 0;
  bool operator==(const Rgb&) const = default;
};

// "BLUE" -> 0,0,255 (case does not matter); nullopt for a name outside the fourteen.
std::optional<Rgb> colourByName(std::string_view name);

struct WordList {
  Rgb colour;                      // black when line 1 names no known colour
  std::vector<std::string> words;  // upper case, blanks trimmed, empty lines skipped
};

// nullopt when the file cannot be read.
std::optional<WordList> readWordList(const std::string& path);

// The file's lines for a colour name and words, as the lists are shipped.
std::vector<std::string> wordListLines(const std::string& colourName, const std::vector<std::string>& words);

// Which of the compiler's reserved words go to which list: "$..." words are directives, words of
// letters, digits and "_" are statement words, operator signs go to neither.
enum class WordKind { Statement, Directive, Operator };
WordKind kindOfReservedWord(std::string_view word);

}  // namespace ky::tav
