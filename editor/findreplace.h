// The find and replace dialogs: one form in two modes, not modal, as the editor keeps working
// while they are open.
#pragma once
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ky::tav {

class EditorTexts;

class TFindDialog : public QDialog {
  Q_OBJECT
 public:
  TFindDialog(QWidget* parent, bool replaceMode, const EditorTexts& texts);
  // Captions in the localisation now in use.
  void setTexts(const EditorTexts& texts);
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
  QLabel* m_findLabel = nullptr;
  QLabel* m_replaceLabel = nullptr;
  QPushButton* m_next = nullptr;
  QPushButton* m_one = nullptr;
  QPushButton* m_all = nullptr;
  QPushButton* m_cancel = nullptr;
};

}  // namespace ky::tav
