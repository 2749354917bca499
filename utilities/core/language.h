// The utilities speak the suite's language: English or German, as "--lang EN" says or else the
// editor's setting ([LANGUAGE] LANG= in tav.ini of the program folder); German by default.
#pragma once
#include <string>
#include <vector>

namespace ky::utilities {

enum class Language { German, English };

Language languageFromCode(const std::string& code);  // "EN" (any case) English, else German
// `args` without the program name; "--lang X" or "--lang=X" wins over the tav.ini setting.
Language chooseLanguage(const std::vector<std::string>& args, const std::string& programFolder);

// A text in both languages; the form picks one.
struct Text {
  const char* english;
  const char* german;
  const char* in(Language l) const { return l == Language::English ? english : german; }
};

}  // namespace ky::utilities
