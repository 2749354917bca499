// Ky_RUR16.ini: port, device, last file, file format memory and programming speed. Read once at
// start-up and written once at exit; a missing file or key gives the default.
#pragma once
#include <string>

namespace ky {

constexpr const char* kSettingsFileName = "Ky_RUR16.ini";
constexpr const char* kMessageFileName = "ky_rur16.txt";
constexpr const char* kEnglishMessageFileName = "ky_rur16_EN.txt";

struct FrontendSettings {
  int comPort = 1;
  int device = 43;
  std::string fileName = "?";
  // 2 after an .OBJ file, 1 otherwise; the file keeps it minus 1.
  int formatMemory = 1;
  int speedMode = 0;
  int programDelay = 13;
  int programCount = 8;
  // [CALIBRATION] FROMFILE=1: a file's calibration word replaces the part's factory value.
  // Read only; a user sets it by hand.
  bool calibrationFromFile = false;
  // [LANGUAGE] LANG: "DE" or "EN"; empty: the system's locale decides.
  std::string language;
};

// "DE" or "EN": the setting when it names one, else German for a German locale (LC_ALL,
// LC_MESSAGES, LANG, the first that is set) and English otherwise.
std::string chosenLanguage(const std::string& setting);
// The message file of a language in the program folder (ending in "/"); the German one when the
// English file is missing.
// Zu_DADU keeps its own pair of files beside the programmer's.
std::string messageFilePath(const std::string& programFolder, const std::string& language,
                            const char* germanFile = kMessageFileName,
                            const char* englishFile = kEnglishMessageFileName);

// Where the settings are written: the program folder (ending in "/") while it can be written,
// else the user's configuration folder ($XDG_CONFIG_HOME/ky, or ~/.config/ky), made when missing.
std::string settingsWritePath(const std::string& programFolder, const char* fileName = kSettingsFileName);
// Where they are read: the written file when there is one, else the program folder's.
std::string settingsReadPath(const std::string& programFolder, const char* fileName = kSettingsFileName);

FrontendSettings readSettings(const std::string& path);
bool writeSettings(const std::string& path, const FrontendSettings& s);

// The open dialog lists the kind of the last file first.
std::string openDialogFilter(int formatMemory);
// Format memory of a chosen file name: 2 when it names an .OBJ file.
int formatMemoryOf(const std::string& fileName);

// The file from the command line: a name without "." gets ".OBJ", or ".HEX" when only that exists.
std::string commandLineFileName(const std::string& argument);

}  // namespace ky
