// The build's result dialogs: TCError shows the error file and offers to load it into tab 8,
// TNCError says that no errors were found; and TNeuP asks for a new project's name.
#pragma once
#include <QDialog>
#include <string>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ky::tav {

class EditorTexts;
class MainWindow;

class TCError : public QDialog {
  Q_OBJECT
 public:
  TCError(MainWindow& form, const std::string& errorFile, const std::string& module);

  void LadenClick();
  void OKClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void startUp();
  QString t(const char* german) const;

  MainWindow& m_form;
  std::string m_errorFile;
  QLabel* m_title = nullptr;
  QLabel* m_label2 = nullptr;
  QPlainTextEdit* m_errFeld = nullptr;
  QPlainTextEdit* m_errMsg = nullptr;
  QPushButton* m_laden = nullptr;
  QPushButton* m_ok = nullptr;
};

class TNCError : public QDialog {
  Q_OBJECT
 public:
  TNCError(QWidget* parent, const std::string& usingLine);
};

class TNeuP : public QDialog {
  Q_OBJECT
 public:
  // Labels are messages 11 and 12.
  TNeuP(QWidget* parent, const EditorTexts& texts, const QString& name);
  QString name() const;

 private:
  QLineEdit* m_edit = nullptr;
  QString m_current;
};

}  // namespace ky::tav
