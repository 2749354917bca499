// The editor's own texts: 16 numbered messages, 10 status texts and the help-file name, German by
// default, replaceable through the localisation file "Ky_Tav_M.txt" in the program folder.
// All texts here are UTF-8; the file itself is CP1252.
#pragma once
#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ky::tav {

inline const std::string kLocalisationFile = "Ky_Tav_M.txt";

// Message numbers as the rest of the editor uses them.
enum Meldung {
  kMsgFileMissing = 1,  // "Datei nicht vorhanden! Name?"
  kMsgFile = 2,         // "Datei" (save question, before the name)
  kMsgChanged = 3,      // "wurde geändert! Speichern?"
  kMsgStartFailed = 4,  // "Fehler bei ShellExecute!"
  kMsgStartCode = 5,    // " Fehler "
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
  kMsgCharSetSwitch = 19,  // ours: switching the character set would lose characters
  kMsgCharSetSave = 20,    // ours: the file's character set cannot store characters
  kMsgCannotOpen = 21,     // ours: a file could not be read into a tab
  kMsgNotRegular = 22,     // ours: a device, FIFO or folder where a file was named
  kMsgTooBig = 23,         // ours: a file larger than the editor holds
  kMsgObjOutdated = 24,    // ours: the program to be written is older than its source
  kMsgReplaced = 25,       // ours: how many places replace all changed
  kMsgNoHelp = 26,         // ours: the status note when help cannot be shown
  kMsgSkippedLines = 27,   // ours: lines of the data sheet list that name no document
};
constexpr int kMessageCount = 27;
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

// The texts of one dialog or panel, German; the localisation file replaces text n (from 1) with
// {TDialog.<dialog>.<n>:text}. The code names a text by its German form, so it reads as before.
struct DialogDefaults {
  std::string dialog;
  std::vector<std::string> texts;
};
const std::vector<DialogDefaults>& dialogDefaults();

class EditorTexts {
 public:
  EditorTexts();
  const std::string& message(int number) const;
  const std::string& status(int number) const;
  const std::string& helpFile() const { return m_helpFile; }
  // The text that stands for the German `text` in `dialog`; a text that is not one of the
  // dialog's comes back unchanged (names, numbers).
  std::string dialog(std::string_view dialog, std::string_view text) const;
  // Takes over the entries of classes TMeldung, TStatusBar, TDialog and TForm1; the others
  // belong to the menus and buttons of the form.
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
  std::map<std::string, std::vector<std::string>, std::less<>> m_dialogs;
};

}  // namespace ky::tav
