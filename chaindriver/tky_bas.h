// The window of Ky_BAS: a title while the chain runs; it closes itself when the build passes and
// otherwise shows the error file with an "ok" button.
//
// Object names: "TKy_BAS" (the form), "Label1" (red title), "Label2" (our own line),
// "ErrorFeld" (the error file, hidden until a failure), "Button1" ("ok", hidden until then),
// "Timer2" (ticks the error-file retry; its interval may be shortened before the form is shown).
#pragma once
#include <QWidget>
#include <memory>

#include "chaindriver/buildchain.h"
#include "chaindriver/driver.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

class TKy_BAS : public QWidget {
  Q_OBJECT

 public:
  TKy_BAS(std::string programFolder, ky::DriverOptions options, QWidget* parent = nullptr);
  ~TKy_BAS() override;

  // Whether the chain has run, and its outcome (the exit code of the program).
  bool chainDone() const { return m_chainDone; }
  int exitCode() const { return m_exitCode; }
  const ky::BuildResult& lastResult() const { return m_result; }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildWidgets();
  void FormActivate();
  void compiler();
  void showStartFailure(int startCode);
  void showErrorFile();
  void waitForTimer2();
  void Button1Click();

  std::unique_ptr<ky::BuildChain> m_chain;
  ky::DriverOptions m_options;
  ky::BuildResult m_result;
  bool m_activated = false;
  bool m_chainRunning = false;
  bool m_chainDone = false;
  int m_exitCode = ky::kExitFailed;

  QLabel* m_title = nullptr;
  QLabel* m_ownLine = nullptr;
  QPlainTextEdit* m_errorFeld = nullptr;
  QPushButton* m_ok = nullptr;
  QTimer* m_timer2 = nullptr;
};
