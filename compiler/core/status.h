// The compiler's status window as console lines. The labels are printed whenever they are set;
// the memo lines are printed when a status line is completed, unless the option /R silences them.
#pragma once
#include <ostream>
#include <string>

namespace ky::compiler {

class StatusWindow {
 public:
  void attach(std::ostream* out) { m_out = out; }
  void setSilent(bool silent) { m_silent = silent; }
  bool silent() const { return m_silent; }

  void setLabel(const std::string& text) { print(text); }
  // Replaces the memo line at the cursor (completing any StatusPart text) and advances.
  void statusLine(const std::string& text);
  // Adds to the memo line at the cursor without advancing.
  void statusPart(const std::string& text);
  void setCursor(int line);
  // Replaces one memo line without moving the cursor.
  void replaceLine(int line, const std::string& text);
  // Adds a memo line at the end.
  void addLine(const std::string& text);
  int cursor() const { return m_cursor; }

 private:
  void print(const std::string& text);

  std::ostream* m_out = nullptr;
  bool m_silent = false;
  int m_cursor = 0;
  std::string m_part;
};

}  // namespace ky::compiler
