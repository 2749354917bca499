/*
 * Picks the utilities' language from a --lang argument, else from the LANG entry of tav.ini in the
 * program folder.
 */
#include "utilities/core/language.h"

#include "common/inifile.h"
#include "common/paths.h"

namespace ky::utilities {

Language languageFromCode(const std::string& code) {
  return upper(code) == "EN" ? Language::English : Language::German;
}

Language chooseLanguage(const std::vector<std::string>& args, const std::string& programFolder) {
  const std::string option = "--lang";
  for (std::size_t i = 0; i < args.size(); ++i) {
    // A trailing "--lang" with no value matches neither test and falls through to tav.ini;
    // rfind(..., 0) == 0 is a prefix test for "--lang=".
    if (args[i] == option && i + 1 < args.size()) return languageFromCode(args[i + 1]);
    if (args[i].rfind(option + "=", 0) == 0) return languageFromCode(args[i].substr(option.size() + 1));
  }
  IniFile ini(resolveFile(programFolder + "tav.ini"));
  return languageFromCode(ini.readString("LANGUAGE", "LANG"));
}

}  // namespace ky::utilities
