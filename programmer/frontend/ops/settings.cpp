/*
 * Decides where the frontend's ini file lives, maps it to and from FrontendSettings, and picks the
 * language, message file and file-name defaults. Writing prefers the program folder and falls back
 * to the user's configuration folder. Reading takes the file at that write path when it exists,
 * else the program folder's. readSettings starts from FrontendSettings' defaults for missing keys,
 * and the file format memory is kept in the file one less than in memory.
 */
#include "programmer/frontend/ops/settings.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "common/inifile.h"
#include "common/paths.h"

namespace ky {
namespace {

// An empty XDG_CONFIG_HOME counts as unset; without HOME the folder is relative, "./.config/ky/".
std::string userConfigFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg) return std::string(xdg) + "/ky/";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.config/ky/";
}

}  // namespace

std::string settingsWritePath(const std::string& programFolder, const char* fileName) {
  const std::string own = programFolder + fileName;
  // A file not yet present counts as writable; an existing one is checked at the path resolveFile
  // gives.
  const bool fileWritable = !fileExists(own) || ::access(resolveFile(own).c_str(), W_OK) == 0;
  // An empty program folder means the current directory is tested for writing.
  if (::access((programFolder.empty() ? "." : programFolder).c_str(), W_OK) == 0 && fileWritable) return own;
  const std::string folder = userConfigFolder();
  std::error_code ec;
  // Errors are ignored; the path is returned even when the folder could not be made.
  std::filesystem::create_directories(folder, ec);
  return folder + fileName;
}

std::string settingsReadPath(const std::string& programFolder, const char* fileName) {
  const std::string written = settingsWritePath(programFolder, fileName);
  return fileExists(written) ? written : programFolder + fileName;
}
FrontendSettings readSettings(const std::string& path) {
  IniFile ini(path);
  FrontendSettings s;
  s.comPort = ini.readInt("CONNECTION", "COM", s.comPort);
  s.device = ini.readInt("DEVICE", "PIC", s.device);
  s.fileName = ini.readString("FILENAME", "NAME", s.fileName);
  // A stored 0 or 1 becomes 1 or 2, and a missing key gives 1.
  s.formatMemory = ini.readInt("FILEFORMAT", "FORMAT", 0) + 1;
  s.speedMode = ini.readInt("PROGVELOCITY", "PROGVELOC", s.speedMode);
  s.programDelay = ini.readInt("PROGDELAY", "PRGDLY", s.programDelay);
  s.programCount = ini.readInt("PROGCOUNT", "PRGCNT", s.programCount);
  // Only exactly 1 turns it on; writeSettings never writes this key.
  s.calibrationFromFile = ini.readInt("CALIBRATION", "FROMFILE", 0) == 1;
  s.language = upper(ini.readString("LANGUAGE", "LANG", ""));
  return s;
}

bool writeSettings(const std::string& path, const FrontendSettings& s) {
  IniFile ini(path);
  ini.writeInt("CONNECTION", "COM", s.comPort);
  ini.writeInt("DEVICE", "PIC", s.device < 0 ? 34 : s.device);
  ini.writeString("FILENAME", "NAME", s.fileName);
  ini.writeInt("FILEFORMAT", "FORMAT", s.formatMemory - 1);
  ini.writeInt("PROGVELOCITY", "PROGVELOC", s.speedMode);
  ini.writeInt("PROGDELAY", "PRGDLY", s.programDelay);
  ini.writeInt("PROGCOUNT", "PRGCNT", s.programCount);
  // An empty language is not written, so the locale keeps deciding.
  if (!s.language.empty()) ini.writeString("LANGUAGE", "LANG", s.language);
  return ini.saveAs(path);
}

std::string chosenLanguage(const std::string& setting) {
  const std::string named = upper(setting);
  if (named == "DE" || named == "EN") return named;
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    // The first set, non-empty variable decides alone: LC_ALL="C" with LANG="de_DE" gives "EN".
    if (value && *value) return std::string(value).rfind("de", 0) == 0 ? "DE" : "EN";
  }
  return "EN";
}

std::string messageFilePath(const std::string& programFolder, const std::string& language,
                            const char* germanFile, const char* englishFile) {
  const std::string english = programFolder + englishFile;
  // German is chosen for every language but "EN", and for "EN" when its file is missing.
  return language == "EN" && fileExists(english) ? english : programFolder + germanFile;
}

std::string openDialogFilter(int formatMemory) {
  // formatMemory 2 (last file was .OBJ) puts Obj first; every other value puts Hex first.
  return formatMemory - 1 == 1 ? "Obj|*.Obj|Hex|*.Hex|all|*.*" : "Hex|*.Hex|Obj|*.Obj|all|*.*";
}

int formatMemoryOf(const std::string& fileName) {
  // Matched anywhere in the name and in any case, so "prog.obj.bak" also gives 2.
  return upper(fileName).find(".OBJ") != std::string::npos ? 2 : 1;
}

std::string commandLineFileName(const std::string& argument) {
  // Only the part fileNamePart returns is searched for a dot, so a dot in a folder name still gets
  // an extension added.
  if (argument.empty() || fileNamePart(argument).find('.') != std::string::npos) return argument;
  // The build leaves both; a HEX file alone (from another assembler) serves as well.
  if (!fileExists(argument + ".OBJ") && fileExists(argument + ".HEX")) return argument + ".HEX";
  return argument + ".OBJ";
}

}  // namespace ky
