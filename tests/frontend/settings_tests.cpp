/*
 * Checks how the frontend settings file is read and written: the defaults on a first start, a
 * write-and-read round trip, the file-name and open-dialog helpers, the shipped message files,
 * parsing of remote commands, where the settings file is kept, and how the language is chosen.
 * Each file test works in its own temporary folder. The tests that change environment variables
 * put `HOME` and `LANG` back when they finish, so later tests see them as before.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/inifile.h"
#include "common/textfile.h"
#include "programmer/frontend/ops/remote.h"
#include "programmer/frontend/ops/settings.h"

using namespace ky;
namespace fs = std::filesystem;

namespace {

// A scratch folder per test, named from the process id and the running test's name so that
// parallel test processes and different tests never share one. The destructor deletes it with
// everything written inside.
struct TempFolder {
  fs::path dir;
  TempFolder() {
    dir = fs::temp_directory_path() / ("ky_frontend_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears anything left from an earlier run that crashed before its destructor ran.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~TempFolder() { fs::remove_all(dir); }
  std::string file(const std::string& name) const { return (dir / name).string(); }
};

TEST(Settings, FirstStartWithoutFileGivesTheDefaults) {
  TempFolder t;
  // No file exists yet, so every field must come back at its default value.
  FrontendSettings s = readSettings(t.file(kSettingsFileName));
  EXPECT_EQ(s.device, 43);
  EXPECT_EQ(s.comPort, 1);
  EXPECT_EQ(s.programDelay, 13);
  EXPECT_EQ(s.programCount, 8);
  EXPECT_EQ(s.fileName, "?");
  EXPECT_EQ(s.formatMemory, 1);

  ASSERT_TRUE(writeSettings(t.file(kSettingsFileName), s));
  IniFile ini(t.file(kSettingsFileName));
  // Each section/key pair that a written settings file must contain, even when only defaults were
  // written.
  const std::pair<const char*, const char*> keys[] = {{"CONNECTION", "COM"},         {"DEVICE", "PIC"},
                                                      {"FILENAME", "NAME"},          {"FILEFORMAT", "FORMAT"},
                                                      {"PROGVELOCITY", "PROGVELOC"}, {"PROGDELAY", "PRGDLY"},
                                                      {"PROGCOUNT", "PRGCNT"}};
  for (auto [section, key] : keys) EXPECT_TRUE(ini.hasKey(section, key)) << section << "/" << key;
  // `formatMemory` is 1 in memory but is stored as "0". The round-trip test below shows the same
  // shift, where 2 is stored as "1".
  EXPECT_EQ(ini.readString("FILEFORMAT", "FORMAT"), "0");
}

TEST(Settings, ValuesSurviveARoundTrip) {
  TempFolder t;
  FrontendSettings s;
  s.comPort = 3;
  // The test expects -1 to read back as 34.
  s.device = -1;  // no device: the next start takes the 16F84
  s.fileName = "/tmp/x/blink.OBJ";
  // The memory follows the extension. ".OBJ" gives 2, which is what the readback below expects.
  s.formatMemory = formatMemoryOf(s.fileName);
  s.speedMode = 2;
  s.programDelay = 6;
  s.programCount = 6;
  ASSERT_TRUE(writeSettings(t.file(kSettingsFileName), s));
  FrontendSettings back = readSettings(t.file(kSettingsFileName));
  EXPECT_EQ(back.comPort, 3);
  EXPECT_EQ(back.device, 34);
  EXPECT_EQ(back.fileName, "/tmp/x/blink.OBJ");
  EXPECT_EQ(back.formatMemory, 2);
  EXPECT_EQ(back.speedMode, 2);
  EXPECT_EQ(back.programDelay, 6);
  // An unchanged memory is written back as it was read, run after run.
  ASSERT_TRUE(writeSettings(t.file(kSettingsFileName), back));
  EXPECT_EQ(IniFile(t.file(kSettingsFileName)).readString("FILEFORMAT", "FORMAT"), "1");
}

TEST(Settings, OpenDialogFilterAndFileNames) {
  // The format given to `openDialogFilter` is listed first: 2 puts Obj ahead of Hex, and 1 puts
  // Hex ahead of Obj.
  EXPECT_EQ(openDialogFilter(2), "Obj|*.Obj|Hex|*.Hex|all|*.*");
  EXPECT_EQ(openDialogFilter(1), "Hex|*.Hex|Obj|*.Obj|all|*.*");
  EXPECT_EQ(formatMemoryOf("blink.obj"), 2);
  EXPECT_EQ(formatMemoryOf("blink.hex"), 1);
  EXPECT_EQ(commandLineFileName("blink"), "blink.OBJ");
  // Only a dot in the last path part counts as an extension. The dot in "a.b" does not stop ".OBJ"
  // from being added.
  EXPECT_EQ(commandLineFileName("/home/a.b/blink"), "/home/a.b/blink.OBJ");
  // A name that already has an extension is returned unchanged, whatever its case.
  EXPECT_EQ(commandLineFileName("blink.hex"), "blink.hex");
}

// The editor's Program button names the base: the OBJ the build left, or a HEX file alone.
TEST(Settings, ABaseNameFindsTheObjectOrTheHexFile) {
  const fs::path dir = fs::temp_directory_path() / ("ky_base_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string base = (dir / "prog").string();
  std::ofstream(base + ".HEX") << ":00000001FF\r\n";
  // With only the HEX file present, the base name resolves to it.
  EXPECT_EQ(commandLineFileName(base), base + ".HEX");
  std::ofstream(base + ".OBJ") << ":00000001FF\r\n";
  // Once an OBJ file exists beside it, the OBJ file wins over the HEX file.
  EXPECT_EQ(commandLineFileName(base), base + ".OBJ");
  fs::remove_all(dir);
}

TEST(Settings, ShippedMessageFileHasEveryLineTheProgramUses) {
  auto lines = readLines(std::string(KY_SOURCE_DIR) + "/data/ky_rur16.txt");
  ASSERT_TRUE(lines.has_value());
  // These are 1-based line numbers, and the order does not matter because each one is checked on
  // its own. Every listed line must be present and non-empty in both the German and the English
  // file.
  const int used[] = {1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  16,  17,
                      18,  15,  19,  20,  21,  22,  23,  24,  25,  26,  27,  28,  29,  30,  31,  32,
                      33,  34,  35,  36,  37,  38,  39,  40,  52,  41,  42,  43,  44,  45,  46,  47,
                      48,  49,  50,  51,  53,  54,  55,  56,  57,  58,  59,  60,  61,  62,  63,  64,
                      65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  77,  78,  79,  80,
                      81,  82,  83,  84,  85,  101, 109, 111, 117, 121, 123, 124, 125, 126, 127, 128,
                      129, 130, 131, 151, 153, 168, 177, 181, 182, 184};
  auto english = readLines(std::string(KY_SOURCE_DIR) + "/data/ky_rur16_EN.txt");
  ASSERT_TRUE(english.has_value());
  // Both files must have the same number of lines, so that a line number means the same message in
  // each language.
  EXPECT_EQ(english->size(), lines->size());
  for (int line : used) {
    ASSERT_GE(static_cast<int>(lines->size()), line);
    EXPECT_FALSE((*lines)[line - 1].empty()) << "line " << line;
    ASSERT_GE(static_cast<int>(english->size()), line);
    EXPECT_FALSE((*english)[line - 1].empty()) << "English line " << line;
  }
  EXPECT_EQ((*lines)[69], "Programmcode");
  EXPECT_EQ((*lines)[70], "Daten");
  EXPECT_EQ((*lines)[174], "&Konfigurationswort");
}

TEST(Remote, CommandsParse) {
  // Entries are split at commas, spaces are trimmed, the text is upper-cased, and the empty entry
  // between ",," is dropped.
  EXPECT_EQ(splitRemoteList("ERASE, progcode,,QUIT"),
            (std::vector<std::string>{"ERASE", "PROGCODE", "QUIT"}));
  struct Case {
    const char* text;
    RemoteAction action;
    int address;
  };
  // SERIAL takes its number with or without a space. A missing number, or the value 300, gives
  // `Unknown` with address 0, and so does the unknown word FORMAT.
  const Case cases[] = {
      {"ERASE", RemoteAction::Erase, 0},       {"progdata", RemoteAction::ProgData, 0},
      {"SERIAL 16", RemoteAction::Serial, 16}, {"SERIAL16", RemoteAction::Serial, 16},
      {"SERIAL", RemoteAction::Unknown, 0},    {"SERIAL 300", RemoteAction::Unknown, 0},
      {"FORMAT", RemoteAction::Unknown, 0},    {"QUIT", RemoteAction::Quit, 0},
  };
  for (const Case& c : cases) {
    RemoteCommand cmd = parseRemoteCommand(c.text);
    EXPECT_EQ(cmd.action, c.action) << c.text;
    EXPECT_EQ(cmd.address, c.address) << c.text;
  }
}

}  // namespace

// A program folder that cannot be written (an installed copy) leaves the settings in the user's
// configuration folder, which is then read back; a writable one keeps them beside the program.
TEST(Settings, LiveInTheUsersConfigurationFolderWhenTheProgramFolderIsReadOnly) {
  const fs::path home = fs::temp_directory_path() / ("ky_home_" + std::to_string(::getpid()));
  fs::remove_all(home);
  fs::create_directories(home / "prog");
  const std::string program = (home / "prog").string() + "/";
  ::setenv("XDG_CONFIG_HOME", (home / "xdg").c_str(), 1);
  // A writable program folder keeps the settings beside the program.
  EXPECT_EQ(settingsWritePath(program), program + kSettingsFileName);

  // /proc/self/ cannot be written, not even by root.
  const std::string readOnly = "/proc/self/";
  const std::string user = (home / "xdg" / "ky" / kSettingsFileName).string();
  // Before anything has been written to the user folder, reading still looks in the program
  // folder.
  EXPECT_EQ(settingsReadPath(readOnly), readOnly + kSettingsFileName);  // nothing written yet
  EXPECT_EQ(settingsWritePath(readOnly), user);
  FrontendSettings s;
  s.comPort = 3;
  ASSERT_TRUE(writeSettings(settingsWritePath(readOnly), s));
  // Once the user-folder file exists, reading switches to it.
  EXPECT_EQ(settingsReadPath(readOnly), user);
  EXPECT_EQ(readSettings(settingsReadPath(readOnly)).comPort, 3);

  ::unsetenv("XDG_CONFIG_HOME");
  const char* oldHome = std::getenv("HOME");
  // Copied into a string because `setenv` may invalidate the pointer returned by `getenv`.
  const std::string keptHome = oldHome ? oldHome : "";
  ::setenv("HOME", home.c_str(), 1);
  // With `XDG_CONFIG_HOME` unset, the user folder falls back to `$HOME/.config/ky`.
  EXPECT_EQ(settingsWritePath(readOnly), (home / ".config" / "ky" / kSettingsFileName).string());
  if (oldHome) ::setenv("HOME", keptHome.c_str(), 1);
  fs::remove_all(home);
}

// The language: the setting when it names one, else German for a German locale only.
TEST(Settings, LanguageFromTheSettingOrTheLocale) {
  struct Case {
    const char* setting;
    const char* lcAll;
    const char* lang;
    const char* expected;
  } cases[] = {
      {"", "", "de_DE.UTF-8", "DE"},
      {"", "", "en_GB.UTF-8", "EN"},
      {"", "", "", "EN"},
      {"", "fr_FR.UTF-8", "de_DE.UTF-8", "EN"},
      {"de", "", "en_US.UTF-8", "DE"},
      {"EN", "", "de_AT", "EN"},
  };
  const char* saved = std::getenv("LANG");
  const std::string kept = saved ? saved : "";
  for (const Case& c : cases) {
    ::setenv("LC_ALL", c.lcAll, 1);
    ::unsetenv("LC_MESSAGES");
    ::setenv("LANG", c.lang, 1);
    EXPECT_EQ(chosenLanguage(c.setting), c.expected) << c.setting << " " << c.lcAll << " " << c.lang;
  }
  ::unsetenv("LC_ALL");
  if (saved) ::setenv("LANG", kept.c_str(), 1);
  else ::unsetenv("LANG");
}
