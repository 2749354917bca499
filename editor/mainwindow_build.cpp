// The main window's build commands and the tools it starts: programmer, debugger, simulator, download.
#include "editor/mainwindow.h"

#include <filesystem>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDate>
#include <QKeyEvent>
#include <QLabel>
#include <QLibraryInfo>
#include <QListWidget>
#include <QLocale>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProcess>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTranslator>
#include <QVBoxLayout>

#include <utility>

#include "common/paths.h"
#include "common/textfile.h"
#include "editor/core/collapse.h"
#include "editor/core/savequestions.h"
#include "editor/errordialogs.h"
#include "editor/findreplace.h"
#include "editor/kylexer.h"
#include "editor/menutable.h"
#include "editor/panels.h"
#include "editor/picparameter.h"
#include "editor/taveditor.h"

#include "editor/mainwindowparts.h"

namespace ky::tav {

using namespace windowparts;

namespace {

const char* kPicTypeMissing = "PIC type not defined";

}  // namespace

// ---------------------------------------------------------------- build chain

std::string MainWindow::mainBase() const {
  if (isEmptyTabName(m_tabs[0].fileName)) return {};
  return BuildChain::baseFor(tabPath(0));
}

bool MainWindow::missingInput(const std::string& name) {
  m_interaction->error(this, q(m_texts.missingFile(name)));
  return true;
}

void MainWindow::reportStartFailure(int code) {
  m_interaction->beep();
  m_interaction->error(this, q(m_texts.startFailed(code)));
}

// Shows what the error file says after a step; true when the step failed.
bool MainWindow::reportStep(const StepResult& step, const std::string& base, const std::string& module,
                            bool quiet) {
  m_errorLine = 0;
  if (step.check.failed && step.check.readable) {
    TCError dialog(*this, BuildChain::errorFileName(base), module);
    m_interaction->exec(dialog);
    m_errorLine = step.check.errorLine;
    return true;
  }
  if (step.failed()) {
    // The start failure has its own message; a tool that crashed or hung says nothing itself.
    if (step.end != ToolEnd::NotStarted)
      m_interaction->error(this, q(m_texts.message(kMsgToolBroken) + " " + module));
    return true;
  }
  if (!quiet) {
    TNCError dialog(this, step.check.usingLine);
    m_interaction->exec(dialog);
  }
  return false;
}

// The device the build is for. The compiler has just written it into NAME.SRC, which is
// fresher than what the settings file holds from an earlier build; the settings file keeps it.
bool MainWindow::determinePicType(const std::string& base, bool preferSource) {
  const std::string source = tabPath(0);
  std::string stored = readPicType(source, "");
  std::string fromSrc;
  if (preferSource || stored.empty())
    fromSrc = deviceFromSource(readLines(base + ".SRC").value_or(std::vector<std::string>{}));
  m_picType = fromSrc.empty() ? stored : fromSrc;
  if (std::string reason; !fromSrc.empty() && fromSrc != stored && !writePicType(source, fromSrc, &reason))
    m_interaction->error(this, saveProblem(settingsFileName(source), reason));
  if (m_picType.empty()) {
    m_interaction->error(this, kPicTypeMissing);
    return false;
  }
  return true;
}

void MainWindow::compile() {
  takeBookmarks();
  runFullBuild();
  restoreBookmarks();
}

void MainWindow::compileAndProgram() {
  takeBookmarks();
  const bool built = runFullBuild();
  restoreBookmarks();
  if (built) startProgrammer();
}

void MainWindow::rebuildAll() { compile(); }

bool MainWindow::runFullBuild() {
  if (m_busy) return false;
  BusyGuard guard(m_busy, {menuBar(), m_toolBar});
  const int tab = m_current;
  int line = 0, column = 0;
  m_tabs[tab].editor->getCursorPosition(&line, &column);
  const int top = m_tabs[tab].editor->firstVisibleLine();

  writeProject(false);
  saveFile();
  m_errorLine = 0;
  const BuildOutcome outcome = m_build.runFull(
      isEmptyTabName(m_tabs[0].fileName) ? std::string() : tabPath(0), [this](const std::string& base) {
        determinePicType(base, true);
        return m_picType;
      });
  if (outcome.sourceMissing) missingInput(outcome.missingFile);
  else if (outcome.anyStepRan)
    reportStep(outcome.decidingStep, outcome.base, stepInfo(outcome.decidingStep.step).module,
               stepInfo(outcome.decidingStep.step).quiet);
  if (outcome.startCode < 32) reportStartFailure(outcome.startCode);
  m_errorLine = outcome.errorLine;
  m_errorExtension = outcome.errorExtension;
  // An old figure would belong to another build.
  m_panels[4]->setText(q(outcome.sizeLine));
  // The tools have written new files (and tab 8 may now show the error file).
  loadTabFiles();
  if (m_errorLine > 0) {
    showErrorLine(outcome.base);
  } else {
    showTab(tab);
    m_tabs[tab].editor->setFirstVisibleLine(top);
    m_tabs[tab].editor->setCursorPosition(line, column);
  }
  return outcome.built();
}

void MainWindow::showErrorLine(const std::string& base) {
  const std::string wanted = base + m_errorExtension;
  for (int t = 0; t < kTabCount; ++t) {
    if (isEmptyTabName(m_tabs[t].fileName) || !iequals(tabPath(t), wanted)) continue;
    showTab(t);
    TavEditor* e = m_tabs[t].editor;
    const int line = m_errorLine - 1;
    // Selected from its end back to its start, so that the caret stands on the line itself.
    QString text = e->text(line);
    while (text.endsWith('\n') || text.endsWith('\r')) text.chop(1);
    e->setSelection(line, text.size(), line, 0);
    e->ensureLineVisible(line);
    e->setFocus();
    return;
  }
}

void MainWindow::runSingleStep(BuildStep step) {
  if (m_busy) return;
  BusyGuard guard(m_busy, {menuBar(), m_toolBar});
  saveFile();
  const std::string base = mainBase();
  BuildChain::deleteErrorFile(base);
  if (base.empty() || !BuildChain::inputExists(step, base)) {
    missingInput(base + stepInfo(step).inputExtension);
  } else {
    StepResult r = m_chain.runStep(step, base);
    if (r.startCode < 32) reportStartFailure(r.startCode);
    // The single steps name the pager "Page-Modul" and always show their outcome.
    reportStep(r, base, step == BuildStep::Pager ? "Page-Modul" : stepInfo(step).module, false);
  }
}

void MainWindow::runCompilerStep() { runSingleStep(BuildStep::Compiler); }
void MainWindow::runPagerStep() { runSingleStep(BuildStep::Pager); }
void MainWindow::runAssemblerStep() { runSingleStep(BuildStep::Assembler); }

void MainWindow::showStepMenu() { m_stepMenu->popup(QCursor::pos()); }

// ---------------------------------------------------------------- programmer and tools

void MainWindow::startTool(Tool tool, const std::string& argument) {
  std::vector<std::string> args;
  if (!argument.empty()) args.push_back(argument);
  Started started = m_tools.start(tool, toolPath(m_programFolder, tool), args, m_programFolder);
  if (!started.ok()) reportStartFailure(started.code);
}

void MainWindow::startProgrammer() {
  if (m_settings.kyRur16) {
    m_tools.close(Tool::Debugger);
    // The programmer already runs for this editor: it stays as it is, no second one.
    if (m_tools.running(Tool::Programmer)) return;
    const std::string base = mainBase();
    const std::string obj = resolveFile(base + ".OBJ");
    if (base.empty() || !fileExists(obj)) {
      // The programmer still opens, empty, to read or erase a part.
      missingInput(base + ".OBJ");
      startTool(Tool::Programmer, "");
      return;
    }
    // Writing a program older than the text on screen would leave the user debugging the wrong one.
    std::error_code ec;
    const auto objTime = fs::last_write_time(obj, ec);
    const auto sourceTime = fs::last_write_time(resolveFile(tabPath(0)), ec);
    if (m_tabs[0].editor->isModified() || (!ec && objTime < sourceTime)) {
      m_interaction->error(this, q(m_texts.message(kMsgObjOutdated) + " " + obj));
      return;
    }
    startTool(Tool::Programmer, obj);
  }
  if (m_settings.picKit2) {
    m_tools.close(Tool::Debugger);
    const std::string base = mainBase();
    if (!fileExists(base + ".hex")) {
      missingInput(base + ".hex");
      return;
    }
    if (!determinePicType(base, false)) return;
    startPk2cmd(pk2cmdProgramArgs(m_picType, base), m_shift);
  }
}

// pk2cmd gets its arguments as arguments; with Shift its report goes to "pk2rep.txt" in the
// program folder, as a redirection of its output, not through a batch file.
void MainWindow::startPk2cmd(const std::vector<std::string>& args, bool toReportFile) {
  auto pk2cmd = findPk2cmd(m_programFolder);
  if (!pk2cmd) {
    reportStartFailure(kStartNotFound);
    return;
  }
  QProcess process;
  process.setProgram(q(*pk2cmd));
  QStringList list;
  for (const auto& a : args) list << q(a);
  process.setArguments(list);
  process.setWorkingDirectory(q(m_programFolder));
  if (toReportFile) process.setStandardOutputFile(q(m_programFolder + "pk2rep.txt"));
  if (!process.startDetached()) reportStartFailure(kStartNotExecutable);
}

void MainWindow::choosePrommer(bool kyRur16) {
  m_settings.kyRur16 = kyRur16;
  m_settings.picKit2 = !kyRur16;
  findChild<QAction*>("KyPRG161")->setChecked(kyRur16);
  findChild<QAction*>("PICkit21")->setChecked(!kyRur16);
  if (std::string reason; !writeSettingsFile(m_settingsFolder, m_settings, &reason))
    m_interaction->error(this, saveProblem(m_settingsFolder + kTavIni, reason));
  setToolAvailability();
  startProgrammer();
}

void MainWindow::useKyRur16() { choosePrommer(true); }
void MainWindow::usePicKit2() { choosePrommer(false); }

void MainWindow::switchTargetOn() {
  if (determinePicType(mainBase(), false)) startPk2cmd(pk2cmdTargetArgs(m_picType, true), false);
}

void MainWindow::switchTargetOff() {
  if (determinePicType(mainBase(), false)) startPk2cmd(pk2cmdTargetArgs(m_picType, false), false);
}

void MainWindow::startDebugger() {
  if (m_tools.running(Tool::Download)) m_tools.close(Tool::Download);
  else if (m_tools.running(Tool::Programmer)) m_tools.close(Tool::Programmer);
  if (m_tools.running(Tool::Debugger)) return;
  startTool(Tool::Debugger, mainBase());
}

void MainWindow::startSimulator() { startTool(Tool::Simulator, mainBase()); }

void MainWindow::startDownload() {
  if (m_tools.running(Tool::Download)) return;
  m_tools.close(Tool::Debugger);
  const std::string base = mainBase();
  if (fileExists(base + ".OBJ") || fileExists(base + ".HEX")) {
    startTool(Tool::Download, base);
  } else {
    m_interaction->error(this, q(m_texts.missingFile(base + ".OBJ") + " or " + base + ".HEX"));
  }
}

}  // namespace ky::tav
