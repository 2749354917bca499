// "tav.ini" in the program folder: auto-completion and which programmer "&Prommer" starts.
#pragma once
#include <string>

namespace ky::tav {

inline const std::string kTavIni = "tav.ini";

struct TavSettings {
  bool autoComplete = false;
  bool kyRur16 = true;
  bool picKit2 = false;
  // [LANGUAGE] LANG: "" or "DE" keeps the German texts; "EN" reads "Ky_Tav_M_EN.txt".
  std::string language;
};

// The localisation file of a language: "Ky_Tav_M.txt" for German, else "Ky_Tav_M_" + code.
std::string localisationFileFor(const std::string& language);
// The language for a system locale ("de_AT" -> "DE"): German for German, English otherwise.
std::string languageForLocale(const std::string& localeName);

// Where "tav.ini" and "LastProj.pcl" live: the program folder when a file can be created there
// (a portable suite), otherwise `configFolder` (an installed suite), which is then created.
// Both end in "/".
std::string chooseSettingsFolder(const std::string& programFolder, const std::string& configFolder);

TavSettings readSettingsFile(const std::string& programFolder);
// Writes the keys (the language only when one is chosen); other entries of the file stay.
bool writeSettingsFile(const std::string& programFolder, const TavSettings& settings,
                       std::string* reason = nullptr);

}  // namespace ky::tav
