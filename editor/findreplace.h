// The find and replace dialogs: one form in two modes, not modal, as the editor keeps working
// while they are open.
#pragma once
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace ky::tav {

class TFindDialog : public QDialog {
  Q_OBJECT
 public:
  TFindDialog(QWidget* parent, bool replaceMode);
  QString findText() const;
  void setFindText(const QString& text);
  QString replaceText() const;
  bool matchCase() const;
  bool replaceMode() const { return m_replace; }

 signals:
  void findNext();
  void replace(bool all);

 private:
  bool m_replace;
  QLineEdit* m_find = nullptr;
  QLineEdit* m_replaceWith = nullptr;
  QCheckBox* m_case = nullptr;
};

}  // namespace ky::tav
