// The TKy_BAS form on the offscreen platform, driven through its object names.
#include <gtest/gtest.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "chaindriver/tky_bas.h"
#include "toolfolder.h"

namespace {

using kytest::ToolFolder;
using Tools = std::vector<std::string>;

// Each test gets a fresh ToolFolder whose three tools all write a "Using 16F84" error file, a
// source blink.bas, and the source folder as the current folder.
class WindowTest : public ::testing::Test {
 protected:
  // m_cwd is built from m_folder's path, which works only because m_folder is declared first and
  // so is constructed first.
  WindowTest() : m_cwd(m_folder.sourceFolder()) {
    m_folder.addAllTools(kytest::does::kWriteUsing);
    m_folder.addSource("blink.bas");
  }

  // Shows the form for `name`, answers every modal message box (recording its text) and returns
  // once the chain has run.
  std::unique_ptr<TKy_BAS> runForm(const std::string& name) {
    auto form = std::make_unique<TKy_BAS>(m_folder.programFolder(), ky::DriverOptions{false, name, true, {}});
    // A 10 ms interval keeps the form's timer-driven waits short in tests.
    form->findChild<QTimer*>("Timer2")->setInterval(10);
    QTimer answerer;
    // Every 10 ms this closes the form once any tool has logged a call (when m_closeWhenToolRuns
    // is set) and accepts whatever modal box is up, so a box shown inside the chain cannot stall
    // the loop below.
    QObject::connect(&answerer, &QTimer::timeout, [this, &form] {
      if (m_closeWhenToolRuns && !m_folder.calls().empty()) form->close();
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        m_messages.push_back(box->text().toStdString());
        box->accept();
      }
    });
    answerer.start(10);
    form->show();
    QElapsedTimer clock;
    clock.start();
    while (!form->chainDone() && clock.elapsed() < 20000) QApplication::processEvents();
    QApplication::processEvents();
    return form;
  }

  // Returns nullptr when no child has that object name and records a non-fatal failure that names
  // it.
  template <class T>
  static T* child(TKy_BAS& form, const char* name) {
    T* w = form.findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }

  ToolFolder m_folder;
  kytest::CurrentFolder m_cwd;
  std::vector<std::string> m_messages;
  bool m_closeWhenToolRuns = false;  // closes the form as soon as a tool has started
};

TEST_F(WindowTest, TheFormHasItsDocumentedParts) {
  TKy_BAS form(m_folder.programFolder(), ky::DriverOptions{false, "blink", true, {}});
  EXPECT_EQ(form.objectName(), "TKy_BAS");
  EXPECT_EQ(form.windowTitle(), "Ky_BAS");
  QLabel* title = child<QLabel>(form, "Label1");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text(), "++++  Ky_DOD16   PIC BASIC compiler ++++");
  EXPECT_EQ(title->palette().color(QPalette::WindowText), QColor(Qt::red));
  QPushButton* ok = child<QPushButton>(form, "Button1");
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->text(), "ok");
  ASSERT_NE(child<QPlainTextEdit>(form, "ErrorFeld"), nullptr);
  ASSERT_NE(child<QTimer>(form, "Timer2"), nullptr);
  EXPECT_FALSE(child<QLabel>(form, "Label2")->text().isEmpty());
}

// The error files hold only the "Using" line and no ERROR line, so every step passes and all three
// tools run in order.
TEST_F(WindowTest, ASuccessfulBuildClosesTheWindow) {
  auto form = runForm("blink");
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(form->exitCode(), ky::kExitBuilt);
  EXPECT_TRUE(m_messages.empty());
  EXPECT_EQ(m_folder.toolsRun(), (Tools{"Ky_DOD16", "Ve_DIVI0", "Za_ZUZ16"}));
}

// Only Ky_DOD16 writes an ERROR line, so the chain stops after it; the expected view shows the
// CRLF lines with LF, and "$1" is the source path without extension, e.g. "<src>blink (17): ERROR:
// unknown statement".
TEST_F(WindowTest, ACompilerErrorShowsTheErrorFileAndOkCloses) {
  m_folder.addTool("Ky_DOD16", kytest::does::writeError(17));
  auto form = runForm("blink.bas");
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->exitCode(), ky::kExitFailed);
  EXPECT_TRUE(m_messages.empty());
  EXPECT_EQ(m_folder.toolsRun(), (Tools{"Ky_DOD16"}));

  auto* errorFeld = child<QPlainTextEdit>(*form, "ErrorFeld");
  auto* ok = child<QPushButton>(*form, "Button1");
  ASSERT_TRUE(errorFeld && ok);
  EXPECT_TRUE(errorFeld->isVisible());
  EXPECT_EQ(errorFeld->toPlainText().toStdString(),
            "Using 16F84\n" + m_folder.sourceFolder() + "blink (17): ERROR: unknown statement");
  EXPECT_TRUE(ok->isVisible());
  ok->click();
  EXPECT_FALSE(form->isVisible());
}

// One case per start failure: a missing source runs no tool, and a removed Ve_DIVI0 stops the
// chain after Ky_DOD16.
struct StartFailureCase {
  const char* source;  // "" leaves the source missing
  const char* removedTool;
  const char* message;
  Tools toolsRun;
};

class WindowStartFailureTest : public WindowTest, public ::testing::WithParamInterface<StartFailureCase> {};

TEST_P(WindowStartFailureTest, ShowsTheStartFailureThenTheErrorView) {
  const StartFailureCase& c = GetParam();
  // An empty removedTool keeps all three tools.
  if (*c.removedTool) m_folder.removeTool(c.removedTool);
  auto form = runForm(c.source);
  EXPECT_EQ(m_messages, (Tools{c.message}));
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->exitCode(), ky::kExitFailed);
  EXPECT_EQ(m_folder.toolsRun(), c.toolsRun);
  EXPECT_TRUE(child<QPlainTextEdit>(*form, "ErrorFeld")->isVisible());
  EXPECT_TRUE(child<QPushButton>(*form, "Button1")->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowStartFailureTest,
    ::testing::Values(StartFailureCase{"nothere", "", "Error in ShellExecute! error 0", {}},
                      StartFailureCase{"blink", "Ve_DIVI0", "Error in ShellExecute! error 2", {"Ky_DOD16"}}));

TEST_F(WindowTest, AnErrorFileThatCannotBeReadFailsAfterTheTimerTicks) {
  // The tool makes "$1.ERR" a directory, so the error file exists but cannot be read; step 0's
  // check records that and the error view says so.
  m_folder.addTool("Ky_DOD16", kytest::does::kBlockErrorFile);
  auto form = runForm("blink");
  EXPECT_EQ(form->exitCode(), ky::kExitFailed);
  EXPECT_FALSE(form->lastResult().steps.at(0).check.readable);
  EXPECT_EQ(m_folder.toolsRun(), (Tools{"Ky_DOD16"}));
  EXPECT_NE(child<QPlainTextEdit>(*form, "ErrorFeld")->toPlainText().indexOf("cannot read"), -1);
}

TEST_F(WindowTest, ClosingTheWindowBeforeTheChainBuildsNothing) {
  TKy_BAS form(m_folder.programFolder(), ky::DriverOptions{false, "blink", true, {}});
  form.show();
  // Closed before any event is processed, so the chain has to end without starting a tool.
  form.close();
  QApplication::processEvents();
  EXPECT_TRUE(form.chainDone());
  EXPECT_EQ(form.exitCode(), ky::kExitFailed);
  EXPECT_TRUE(m_folder.calls().empty());
}

TEST_F(WindowTest, ClosingTheWindowWhileAToolRunsEndsTheTool) {
  // The tool sleeps 30 s; the answerer closes the form once the call log is non-empty, and the 10
  // s bound shows the close ended the tool instead of waiting for it.
  m_folder.addTool("Ky_DOD16", kytest::does::kHang);
  m_closeWhenToolRuns = true;
  QElapsedTimer clock;
  clock.start();
  auto form = runForm("blink");
  EXPECT_LT(clock.elapsed(), 10000);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(form->exitCode(), ky::kExitFailed);
  ASSERT_EQ(form->lastResult().steps.size(), 1u);
  EXPECT_EQ(form->lastResult().steps[0].end, ky::ToolEnd::Stopped);
  EXPECT_TRUE(m_messages.empty());
}

}  // namespace
