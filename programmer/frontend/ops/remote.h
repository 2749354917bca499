// Remote mode: a list of commands run one after the other without questions, for scripts.
// "ERASE", "PROGCODE", "PROGDATA", "VERIFY", "SAVE", "QUIT", "SERIAL n" (count up the EEPROM serial
// number at address n) and "OSCCALFILE" (the file's calibration word replaces the part's from
// now on); each gives one result line. A failed command that touched the part ends the run: what
// follows would work on a part in an unknown state.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace ky {

class Operations;

enum class RemoteAction {
  Erase,
  ProgCode,
  ProgData,
  Verify,
  Save,
  Quit,
  Serial,
  CalibrationFromFile,
  Unknown
};

struct RemoteCommand {
  RemoteAction action = RemoteAction::Unknown;
  int address = 0;   // SERIAL
  std::string text;  // as given, upper-cased
};

RemoteCommand parseRemoteCommand(const std::string& text);
// "ERASE, progcode,QUIT" -> {"ERASE", "PROGCODE", "QUIT"}; empty entries are dropped.
std::vector<std::string> splitRemoteList(const std::string& list);

class RemoteRunner {
 public:
  struct Hooks {
    std::function<bool()> save;  // the current file, without the overwrite question; notes why not
    // Why the image may not be programmed or compared (no file was loaded, the file is for
    // another part); empty when it may.
    std::function<std::string()> programmable;
    // A message line in the chosen language (UTF-8); "FEHLER" and "unbekannter Befehl" without it.
    std::function<std::string(int line)> message;
  };

  RemoteRunner(std::vector<std::string> commands, Hooks hooks);

  bool active() const { return m_next < m_commands.size() && !m_quit && !m_halted; }
  bool quitRequested() const { return m_quit; }
  bool allGood() const { return m_allGood; }
  // The message (UTF-8) of a failure reported while the current command ran; the last one wins.
  void noteError(const std::string& text) { m_error = text; }
  // The last command's failure message, empty after a success.
  const std::string& lastError() const { return m_lastError; }

  // Runs the next command and returns its result line, e.g. "ERASE: OK".
  std::string step(Operations& ops);

 private:
  bool run(const RemoteCommand& command, Operations& ops);
  std::string word(int line, const char* fallback) const;
  static constexpr int kFailedLine = 35;
  static constexpr int kUnknownCommandLine = 36;

  std::vector<std::string> m_commands;
  Hooks m_hooks;
  size_t m_next = 0;
  bool m_quit = false;
  bool m_halted = false;
  bool m_allGood = true;
  std::string m_error;
  std::string m_lastError;
};

}  // namespace ky
