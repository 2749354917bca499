// The editor's own texts: 16 numbered messages, 10 status texts and the help-file name, German by
// default, replaceable through the localisation file "Ky_Tav_M.txt" in the program folder.
// All texts here are UTF-8; the file itself is CP1252.
#pragma once
#include <array>
#include <string>
#include <vector>

namespace ky::tav {

inline const std::string kLocalisationFile = "Ky_Tav_M.txt";

// Message numbers as the rest of the editor uses them.
enum Meldung {
  kMsgFileMissing = 1,     // "Datei nicht vorhanden! Name?"
  kMsgFile = 2,            // "Datei" (save question, before the name)
  kMsgChanged = 3,         // "wurde geändert! Speichern?"
  kMsgStartFailed = 4,     // "Fehler bei ShellExecute!"
  kMsgStartCode = 5,       // " Fehler "
  kMsgPicController = 6,
  kMsgDocument = 7,
  kMsgNoPdf = 8,
  kMsgPrintToFile = 9,
  kMsgNotFound = 10,
  kMsgNewProject1 = 11,
  kMsgNewProject2 = 12,
  kMsgCloseEditor = 13,
  kMsgCreateProject = 14,
  kMsgOpenProjectTitle = 15,
  kMsgOpenFileTitle = 16,
  kMsgCannotSave = 17,     // ours: a file could not be written
  kMsgToolBroken = 18,     // ours: a tool crashed or was stopped before its end
};
constexpr int kMessageCount = 18;
constexpr int kStatusCount = 10;

// One {Class.Component.Index:Text} entry of the localisation file.
struct LocalisationEntry {
  std::string cls;
  std::string component;
  std::vector<int> index;  // one to four numbers
  std::string text;
  bool operator==(const LocalisationEntry&) const = default;
};

// Every well-formed entry of one line; characters before "{" are ignored, the text may hold ":"
// but not "}". Entries whose index is not one to four numbers are skipped.
std::vector<LocalisationEntry> parseLocalisationLine(const std::string& line);
// nullopt-free: a missing file gives no entries. Texts come back as UTF-8.
std::vector<LocalisationEntry> readLocalisationFile(const std::string& path);

class EditorTexts {
 public:
  EditorTexts();
  const std::string& message(int number) const;
  const std::string& status(int number) const;
  const std::string& helpFile() const { return m_helpFile; }
  // Takes over the entries of classes TMeldung, TStatusBar and TForm1; the others belong to
  // the menus and buttons of the form.
  void apply(const std::vector<LocalisationEntry>& entries);

  // message 2 + " " + name + " " + message 3
  std::string saveQuestion(const std::string& fileName) const;
  // message 1 + " : " + name
  std::string missingFile(const std::string& fileName) const;
  // message 4 + message 5 + code
  std::string startFailed(int code) const;

 private:
  std::array<std::string, kMessageCount> m_messages;
  std::array<std::string, kStatusCount> m_status;
  std::string m_helpFile = "Ky_DOD16.hlp";
};

}  // namespace ky::tav
