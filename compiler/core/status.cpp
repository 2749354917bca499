#include "compiler/core/status.h"

namespace ky::compiler {

void StatusWindow::print(const std::string& text) {
  if (m_out) *m_out << text << '\n';
}

void StatusWindow::statusLine(const std::string& text) {
  if (!m_silent) print(m_part + text);
  m_part.clear();
  ++m_cursor;  // the cursor moves under /R too, so later lines land where they always do
}

void StatusWindow::statusPart(const std::string& text) {
  if (!m_silent) m_part += text;
}

void StatusWindow::setCursor(int line) {
  if (!m_silent) m_cursor = line;
}

void StatusWindow::replaceLine(int, const std::string& text) {
  if (!m_silent) print(text);
}

void StatusWindow::addLine(const std::string& text) {
  if (!m_silent) print(text);
}

}  // namespace ky::compiler
