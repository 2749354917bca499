/*
 * Turns script command words into actions and runs them one at a time against Operations, giving
 * one result line for each. parseRemoteCommand trims and upper-cases a command and matches it
 * against a fixed name table or the "SERIAL n" form; splitRemoteList breaks a comma list into such
 * commands. RemoteRunner keeps a cursor into its list, and step parses the next command, runs it
 * and formats the result. Messages the window reports while a command runs arrive through
 * noteError in m_error, which step appends to a failure line. Any failure clears allGood, and a
 * failed erase, program or verify also halts the run.
 */
#include "programmer/frontend/ops/remote.h"

#include <cctype>
#include <cstdlib>

#include "common/paths.h"
#include "programmer/frontend/ops/operations.h"

namespace ky {
namespace {

// Only spaces and tabs are stripped, at both ends; empty or all-blank input gives an empty string,
// e.g. "  ab \t" gives a=2, b=3 and so "ab".
std::string trimmed(const std::string& s) {
  size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

struct ActionName {
  const char* name;
  RemoteAction action;
};
// Names match the whole trimmed, upper-cased text, so "  erase" selects Erase; SERIAL is missing
// because it carries an argument.
constexpr ActionName kActions[] = {{"ERASE", RemoteAction::Erase},
                                   {"PROGCODE", RemoteAction::ProgCode},
                                   {"PROGDATA", RemoteAction::ProgData},
                                   {"VERIFY", RemoteAction::Verify},
                                   {"SAVE", RemoteAction::Save},
                                   {"QUIT", RemoteAction::Quit},
                                   {"OSCCALFILE", RemoteAction::CalibrationFromFile}};

// A result is one line of output, whatever breaks the message has.
std::string oneLine(std::string text) {
  // Each break becomes one space, so a "\n\r" pair gives two spaces and the length stays the same.
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

}  // namespace

RemoteCommand parseRemoteCommand(const std::string& text) {
  RemoteCommand c;
  // The stored text is what the result line echoes, so it is echoed trimmed and upper-cased rather
  // than as typed.
  c.text = upper(trimmed(text));
  // There is no break, but the names are distinct so at most one matches; no match leaves the
  // default Unknown.
  for (const ActionName& a : kActions)
    if (c.text == a.name) c.action = a.action;
  // rfind at 0 tests for the prefix, so "SERIAL 12" and "SERIAL12" both give digits "12" and
  // address 12.
  if (c.text.rfind("SERIAL", 0) == 0) {
    std::string digits = trimmed(c.text.substr(6));
    char* end = nullptr;
    long address = std::strtol(digits.c_str(), &end, 10);
    // Empty digits would otherwise parse as 0, and a leftover character such as in "1A" is
    // rejected; "SERIAL 300" or "SERIAL -1" stays Unknown.
    if (!digits.empty() && end && *end == '\0' && address >= 0 && address < 256) {
      c.action = RemoteAction::Serial;
      c.address = static_cast<int>(address);
    }
  }
  return c;
}

std::vector<std::string> splitRemoteList(const std::string& list) {
  std::vector<std::string> out;
  size_t start = 0;
  // The <= lets the text after the last comma be visited even when it is empty: "A,,B," gives
  // {"A","B"}, and "" gives an empty vector.
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    std::string item = trimmed(list.substr(start, comma - start));
    if (!item.empty()) out.push_back(upper(item));
    start = comma + 1;
  }
  return out;
}

// The fallback is used both without a message hook and when the hook gives an empty line.
std::string RemoteRunner::word(int line, const char* fallback) const {
  std::string text = m_hooks.message ? m_hooks.message(line) : std::string();
  return text.empty() ? fallback : text;
}

RemoteRunner::RemoteRunner(std::vector<std::string> commands, Hooks hooks)
    : m_commands(std::move(commands)), m_hooks(std::move(hooks)) {}

// Only programming and verifying ask the programmable hook first; erase, save and the rest go on
// without it.
bool RemoteRunner::run(const RemoteCommand& command, Operations& ops) {
  const bool programs = command.action == RemoteAction::ProgCode ||
                        command.action == RemoteAction::ProgData || command.action == RemoteAction::Verify;
  if (programs && m_hooks.programmable) {
    m_error = m_hooks.programmable();
    // The hook's reason becomes the failure message, and Operations is not touched.
    if (!m_error.empty()) return false;
  }
  switch (command.action) {
    case RemoteAction::Erase: return ops.eraseChip(true);
    case RemoteAction::ProgCode: return ops.programCode(false);
    case RemoteAction::ProgData: return ops.programData(false);
    case RemoteAction::Verify: return ops.verifyProgram();
    // Without a save hook, SAVE counts as failed.
    case RemoteAction::Save: return m_hooks.save && m_hooks.save();
    case RemoteAction::Quit: m_quit = true; return true;
    // Serial and calibration-from-file always report success here, so step prints OK for them.
    case RemoteAction::Serial: ops.incrementSerial(command.address); return true;
    case RemoteAction::CalibrationFromFile: ops.setCalibrationFromFile(true); return true;
    case RemoteAction::Unknown: m_error = word(kUnknownCommandLine, "unbekannter Befehl"); return false;
  }
  return false;
}

std::string RemoteRunner::step(Operations& ops) {
  if (!active()) return {};
  // The cursor moves before the command runs, so a failing command is never run again.
  RemoteCommand command = parseRemoteCommand(m_commands[m_next++]);
  // Cleared before running so that only noteError calls made during this command end up in its
  // result line.
  m_error.clear();
  bool ok = run(command, ops);
  if (!ok) m_allGood = false;
  const bool touchesPart = command.action == RemoteAction::Erase ||
                           command.action == RemoteAction::ProgCode ||
                           command.action == RemoteAction::ProgData || command.action == RemoteAction::Verify;
  // Failed SAVE or unknown commands let the run go on, but allGood is already false.
  if (!ok && touchesPart) m_halted = true;
  m_lastError = ok ? std::string() : m_error;
  if (ok) return command.text + ": OK";
  // E.g. a failed verify with no message hook gives "VERIFY: FEHLER: " followed by the reported
  // message.
  std::string line = command.text + ": " + word(kFailedLine, "FEHLER");
  if (!m_error.empty()) line += ": " + oneLine(m_error);
  return line;
}

}  // namespace ky
