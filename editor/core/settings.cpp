/*
 * Picks the folder for the settings files, maps a language to its localisation file, and reads and
 * writes tav.ini through IniFile. A missing key leaves the TavSettings default.
 */
#include "editor/core/settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "common/inifile.h"
#include "common/paths.h"

namespace ky::tav {

namespace {
const std::string kAutoSection = "AUTOCOMPLETE";
const std::string kAutoKey = "AUTOCOMPL";
const std::string kPrommerSection = "PROMMER";
const std::string kKyRur16Key = "KY_RUR16";
const std::string kPicKit2Key = "PICKIT2";
const std::string kLanguageSection = "LANGUAGE";
const std::string kLanguageKey = "LANG";
}  // namespace

namespace {

// Adds a trailing "/" when missing; an empty folder becomes "/".
std::string withSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// Permission bits do not tell it (root writes anywhere, a read-only mount refuses everyone):
// only creating a file does.
bool canCreateFileIn(const std::string& folder) {
  // The process id in the name keeps two running editors apart, and O_EXCL fails on an existing
  // name, so no existing file is opened or removed.
  const std::string probe = folder + ".ky_tav_probe_" + std::to_string(getpid());
  int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

}  // namespace

std::string chooseSettingsFolder(const std::string& programFolder, const std::string& configFolder) {
  const std::string program = withSlash(programFolder);
  // With no config folder the program folder is used even when nothing can be created there.
  if (canCreateFileIn(program) || configFolder.empty()) return program;
  std::error_code ec;
  // Errors land in ec and are not reported; the config folder is returned either way.
  std::filesystem::create_directories(configFolder, ec);
  return withSlash(configFolder);
}

std::string localisationFileFor(const std::string& language) {
  // Case does not matter: "de" gives "Ky_Tav_M.txt", "en" gives "Ky_Tav_M_EN.txt".
  const std::string code = upper(language);
  if (code.empty() || code == "DE") return "Ky_Tav_M.txt";
  return "Ky_Tav_M_" + code + ".txt";
}

std::string languageForLocale(const std::string& localeName) {
  // Only the first two characters count: "de_AT" gives "DE", while "C" or "en_US" gives "EN".
  return upper(localeName.substr(0, 2)) == "DE" ? "DE" : "EN";
}

TavSettings readSettingsFile(const std::string& programFolder) {
  IniFile ini(programFolder + kTavIni);
  TavSettings s;
  s.autoComplete = ini.readBool(kAutoSection, kAutoKey, s.autoComplete);
  s.kyRur16 = ini.readBool(kPrommerSection, kKyRur16Key, s.kyRur16);
  s.picKit2 = ini.readBool(kPrommerSection, kPicKit2Key, s.picKit2);
  // Upper-cased; empty when the key is missing.
  s.language = upper(ini.readString(kLanguageSection, kLanguageKey, ""));
  return s;
}

bool writeSettingsFile(const std::string& programFolder, const TavSettings& settings, std::string* reason) {
  IniFile ini(programFolder + kTavIni);
  ini.writeBool(kAutoSection, kAutoKey, settings.autoComplete);
  ini.writeBool(kPrommerSection, kKyRur16Key, settings.kyRur16);
  ini.writeBool(kPrommerSection, kPicKit2Key, settings.picKit2);
  // With no language chosen the LANG key is not written, so an existing entry stays.
  if (!settings.language.empty()) ini.writeString(kLanguageSection, kLanguageKey, settings.language);
  return ini.save(reason);
}

}  // namespace ky::tav
