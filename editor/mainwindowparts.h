// What the parts of the main window share; not for other files.
#pragma once
#include <QString>
#include <QWidget>

#include <initializer_list>
#include <string>
#include <vector>

#include "editor/core/texts.h"

namespace ky::tav::windowparts {

inline QString q(const std::string& s) { return QString::fromStdString(s); }
inline std::string s(const QString& q) { return q.toStdString(); }

inline QString saveDialogText(const EditorTexts& texts, const char* german) {
  return q(texts.dialog("TSaveDialog", german));
}

// While a tool runs the window stays responsive, but no command may start a second build or
// change the project under the running one.
class BusyGuard {
 public:
  BusyGuard(bool& busy, std::initializer_list<QWidget*> controls) : m_busy(busy), m_controls(controls) {
    m_busy = true;
    for (QWidget* w : m_controls) w->setEnabled(false);
  }
  ~BusyGuard() {
    for (QWidget* w : m_controls) w->setEnabled(true);
    m_busy = false;
  }
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;

 private:
  bool& m_busy;
  std::vector<QWidget*> m_controls;
};

}  // namespace ky::tav::windowparts
