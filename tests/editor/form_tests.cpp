// The main form driven as a user would, offscreen: every question and dialog is answered by a
// scripted interaction, and the tools are small scripts in a temporary program folder that log
// how they were started.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <thread>

#include "common/inifile.h"
#include "common/paths.h"
#include "common/textfile.h"
#include "editor/core/project.h"
#include "editor/core/sidefiles.h"
#include "editor/mainwindow.h"
#include "editor/taveditor.h"
#include "formfixture.h"
#include "testdir.h"

using namespace ky::tav;
using kytest::readFile;
using kytest::TempDir;
using kytest::writeFile;

namespace {

using kytest::kToolScript;
using kytest::numberedLines;
using kytest::ScriptedInteraction;
using kytest::TavForm;

// Each case writes raw bytes, loads them, expects the Unicode text, saves again and expects the
// very same bytes, so a lone "\n" and a "\r\n" both survive a load and a save unchanged.
TEST(TavEditorFile, Cp1252OnDiskUnicodeInTheEditorLineEndsKeptWhenSaved) {
  TempDir d;
  TavEditor e;
  struct {
    const char* bytes;
    const char* text;
    const char* saved;
    int paragraphs;
  } cases[] = {
      {"a\xE4\nb", "a\u00e4\nb", "a\xE4\nb", 2},
      {"\x80 5\r\n\r\n", "\u20ac 5\r\n\r\n", "\x80 5\r\n\r\n", 2},
      {"", "", "", 0},
  };
  for (auto& c : cases) {
    writeFile(d / "in.bas", c.bytes);
    // The name differs in letter case from the file just written, so loading has to find the file
    // whatever the case of its name.
    ASSERT_TRUE(e.loadFile(d / "IN.BAS"));
    EXPECT_EQ(e.text(), QString::fromUtf8(c.text));
    // The second case has two line ends yet counts 2, so a final line end opens no further
    // paragraph; the empty text counts 0.
    EXPECT_EQ(e.paragraphCount(), c.paragraphs);
    EXPECT_FALSE(e.isModified());
    ASSERT_TRUE(e.saveFile(d / "out.bas"));
    EXPECT_EQ(readFile(d / "out.bas"), c.saved);
  }
  // A file that does not exist makes loadFile return false.
  EXPECT_FALSE(e.loadFile(d / "missing.bas"));
}

// SetUp left LastProj.pcl naming blink, whose project lists blink.bas, lib.bas and blink.src for
// the first three of the eight tabs.
TEST_F(TavForm, StartsWithTheLastProjectInItsTabs) {
  MainWindow& f = start();
  EXPECT_EQ(f.projectName(), "blink");
  EXPECT_EQ(f.projectFolder(), proj);
  EXPECT_EQ(f.tabFileName(0), proj + "blink.bas");
  // A tab with no file reports its name as a single blank.
  EXPECT_EQ(f.tabFileName(3), " ");
  // The 20 numbered lines each end in "\r\n", so the editor shows a 21st, empty line after the
  // last line end.
  EXPECT_EQ(f.editor(0)->lines(), 21);
  EXPECT_FALSE(f.editor(0)->isModified());
  auto* bar = f.findChild<QTabBar*>("TabControl1");
  EXPECT_EQ(bar->tabText(1), "lib.bas");
  EXPECT_EQ(bar->count(), 8);
  EXPECT_EQ(ui->infos.size(), 1);  // the product box at start-up
  EXPECT_EQ(f.picType(), "16F628");
  EXPECT_TRUE(ui->errors.isEmpty());
}

// LastProj.pcl is overwritten to name a project whose .pcl file does not exist.
TEST_F(TavForm, AMissingProjectFileGivesNonameAfterTheMessage) {
  ky::writeLines(prog / "LastProj.pcl", {proj + "gone"});
  MainWindow& f = start();
  ASSERT_EQ(ui->errors.size(), 1);
  EXPECT_EQ(ui->errors[0].toStdString(), f.texts().missingFile(proj + "gone.pcl"));
  EXPECT_EQ(f.projectName(), "Noname");
  // After the missing-file message every one of the kTabCount tabs is empty.
  for (int t = 0; t < kTabCount; ++t) EXPECT_EQ(f.tabFileName(t), " ");
}

// Regions, bookmarks, the highlight switch and the font are all set in one session, and each must
// come back unchanged from the project, side and collapse files after a restart.
TEST_F(TavForm, ProjectSurvivesSaveCloseAndReopen) {
  MainWindow& f = start();
  f.editor(0)->setRegions({{2, 8, false}, {4, 6, true}});
  f.editor(1)->setBookmark(3, 2);  // moves down with the line inserted above it
  f.editor(0)->setBookmark(0, 15);
  f.showTab(1);
  // The switch acts on the tab shown, tab 1, so only lib.bas gets highlighting, which the restart
  // checks.
  f.toggleHighlight();
  // The scripted font dialog always answers with DejaVu Sans Mono at 13 points.
  f.chooseEditorFont();
  f.editor(1)->insertAt("REM new\r\n", 0, 0);
  closeForm();

  EXPECT_EQ(ui->questions.size(), 1);  // lib.bas was changed
  // The project file is read with the case the editor writes, "blink.PCL", not the "blink.PCL"
  // name SetUp gave through writeProject.
  auto pcl = ky::readLines(proj + "blink.PCL").value();
  ASSERT_EQ(pcl.size(), 18u);
  EXPECT_EQ(pcl[8], "DejaVu Sans Mono");
  EXPECT_EQ(pcl[9], "13");
  EXPECT_EQ(pcl[11], "1");
  EXPECT_EQ(readFile(proj + "lib.bas").substr(0, 9), "REM new\r\n");
  EXPECT_EQ(ky::IniFile(proj + "libbas.INI").readString("BOOKMARKS", "BM3"), "3");
  EXPECT_EQ(ky::readLines(proj + "blinkbas.clp").value()[0], "@@AAMMMAA@@@@@@@@@@@");
  EXPECT_EQ(ky::readLines(prog / "LastProj.pcl").value()[0], proj + "blink");

  // A second start() replaces the form, so everything below comes from the files the close wrote.
  MainWindow& g = start();
  EXPECT_EQ(g.tabFileName(1), proj + "lib.bas");
  EXPECT_EQ(g.editorFont().family(), "DejaVu Sans Mono");
  EXPECT_EQ(g.editorFont().pointSize(), 13);
  EXPECT_EQ(g.highlightSwitch(1), 1);
  EXPECT_TRUE(g.editor(1)->highlighting());
  EXPECT_FALSE(g.editor(0)->highlighting());
  EXPECT_EQ(g.editor(1)->bookmark(3), 3);
  EXPECT_EQ(g.editor(0)->bookmark(0), 15);
  // A bookmark that was never set reads back as kNoBookmark.
  EXPECT_EQ(g.editor(0)->bookmark(1), kNoBookmark);
  EXPECT_EQ(g.editor(0)->regions(), (std::vector<Region>{{2, 8, false}, {4, 6, true}}));
  EXPECT_EQ(g.editor(1)->text(0), "REM new\r\n");
}

// Every way of leaving a changed text asks first (or, for a build, saves), and Yes saves it.
TEST_F(TavForm, UnsavedChangesAreNeverLost) {
  // asks says whether a question is expected; run is what the user does to leave the changed text.
  struct Case {
    const char* name;
    bool asks;
    std::function<void(TavForm&)> run;
  };
  const Case cases[] = {
      {"closing the editor", true, [](TavForm& t) { t.form->close(); }},
      {"opening another project", true,
       [](TavForm& t) {
         // The file dialog's answer is taken from openNames, so the project named here is opened
         // without a real dialog.
         t.ui->openNames.push_back(QString::fromStdString(t.proj + "other.PCL"));
         t.form->openProject();
       }},
      {"a new project", true,
       [](TavForm& t) {
         // The new-project dialog is filled with the name "fresh" and accepted as if a user had
         // typed it.
         t.ui->onDialog = [](QDialog& d) {
           d.findChild<QLineEdit*>("Edit1")->setText("fresh");
           d.accept();
         };
         t.form->newProject();
       }},
      {"emptying the tab", true, [](TavForm& t) { t.form->newFile(); }},
      {"building all", false, [](TavForm& t) { t.form->compile(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The files are rewritten each round so that the edit saved by an earlier case does not show
    // up in the next one.
    writeFile(proj + "blink.bas", numberedLines(20, "LET A = "));
    ky::writeLines(proj + "other.PCL", {proj + "lib.bas"});
    MainWindow& f = start();
    f.editor(0)->insertAt("REM edited\r\n", 0, 0);
    c.run(*this);
    // A build saves without asking, so its case expects no question at all.
    EXPECT_EQ(ui->questions.size(), c.asks ? 1 : 0);
    if (c.asks) {
      EXPECT_EQ(ui->questions[0].toStdString(), f.texts().saveQuestion(proj + "blink.bas"));
    }
    // The default scripted answer is Yes, so in every asking case the edit must have reached the
    // file.
    EXPECT_EQ(readFile(proj + "blink.bas").substr(0, 12), "REM edited\r\n");
    // The window is destroyed before the next round, so each case starts from a fresh form.
    form.reset();
  }
}

// With every question answered No, closing must leave blink.bas byte for byte as it was.
TEST_F(TavForm, AnsweringNoKeepsTheFileAsItWas) {
  const std::string before = readFile(proj + "blink.bas");
  MainWindow& f = start();
  f.editor(0)->insertAt("REM edited\r\n", 0, 0);
  ui->answer = [](const QString&) { return false; };
  f.close();
  EXPECT_EQ(ui->questions.size(), 1);
  EXPECT_EQ(readFile(proj + "blink.bas"), before);
}

// The project folder has a blank and a dot in its name, yet each tool gets the base name as a
// single argument, with "/E" after it only for the compiler.
TEST_F(TavForm, FullBuildRunsThreeStepsWithTheBaseNameAsOneArgument) {
  // The compiler's NAME.out becomes blink.SRC; its DEVICE line is what later lands in blinkbas.INI
  // as the PIC type.
  writeFile(prog / "Ky_DOD16.out", "; BLINK\r\nDEVICE    16F84,WDT_ON\r\n");
  writeFile(prog / "Za_ZUZ16.err", "Using 16F84\r\n");
  MainWindow& f = start();
  f.compile();
  // call() puts the program folder after the tool name, so every tool must have been started with
  // the program folder as its current folder.
  EXPECT_EQ(calls(), (std::vector<std::string>{call("Ky_DOD16", {base(), "/E"}), call("Ve_DIVI0", {base()}),
                                               call("Za_ZUZ16", {base()})}));
  EXPECT_TRUE(ui->errors.isEmpty()) << ui->errors.join("\n").toStdString();
  EXPECT_EQ(ui->dialogs, QStringList{"TNCError"});  // the assembler is not quiet
  EXPECT_EQ(f.errorLine(), 0);
  EXPECT_EQ(ky::IniFile(proj + "blinkbas.INI").readString("DEVICE", "PICTYPE"), "16F84");
}

// The compiler takes a second because of its .delay file, while a 100 ms timer clicks Build again
// on each tick.
TEST_F(TavForm, WhileAToolRunsTheWindowAnswersButStartsNoSecondBuild) {
  writeFile(prog / "Ky_DOD16.delay", "");
  MainWindow& f = start();
  bool menusEnabled = true;
  int ticks = 0;
  QTimer probe;
  QObject::connect(&probe, &QTimer::timeout, [&] {
    ++ticks;
    menusEnabled = menusEnabled && f.menuBar()->isEnabled();
    f.compile();  // a second click while the compiler runs
  });
  probe.start(100);
  f.compile();
  probe.stop();
  // At least three ticks in one second show the event loop kept running during the build.
  EXPECT_GE(ticks, 3);  // events went on while the compiler ran
  EXPECT_FALSE(menusEnabled);
  EXPECT_TRUE(f.menuBar()->isEnabled());
  // Three calls mean only the first build ran; none of the timer's clicks started another.
  EXPECT_EQ(calls().size(), 3u);
}

TEST_F(TavForm, ClosingThroughTheProjectMenuAsksOnce) {
  MainWindow& f = start();
  kytest::fs::remove(prog / "LastProj.pcl");  // the closing sequence writes it again
  f.editor(1)->insertAt("REM x\r\n", 0, 0);
  // Only the closing question, message 13, is answered Yes, so the save question for the changed
  // lib.bas gets No.
  ui->answer = [&](const QString& q) { return q.toStdString() == f.texts().message(13); };
  f.closeProject();
  // Two questions: first the save question for lib.bas, then message 13.
  EXPECT_EQ(ui->questions.size(), 2);
  EXPECT_EQ(ui->questions[1].toStdString(), f.texts().message(13));
  EXPECT_EQ(ky::readLines(prog / "LastProj.pcl").value()[0], proj + "blink");

  // "No" to closing and to a new project leads to opening one.
  MainWindow& g = start();
  // This second form has no changes, so both questions it asks are the closing one and then
  // message 14.
  ui->answer = [](const QString&) { return false; };
  ui->openNames.push_back(QString::fromStdString(proj + "blink.PCL"));
  g.closeProject();
  EXPECT_EQ(ui->questions.size(), 2);
  EXPECT_EQ(ui->questions[1].toStdString(), g.texts().message(14));
  // The open dialog was asked and used up the one name that was queued.
  EXPECT_TRUE(ui->openNames.empty());
}

// Each step runs only its own tool and shows the TNCError dialog even without an error; with an
// error line, Label2 names the module that failed.
TEST_F(TavForm, SingleStepsRunOneToolAndAlwaysReport) {
  struct Case {
    const char* tool;
    void (MainWindow::*click)();
    const char* module;  // as the error dialog names it
    bool withE;          // the compiler gets "/E" after the base name
  };
  const Case cases[] = {
      {"Ky_DOD16", &MainWindow::runCompilerStep, "by Compiler-Modul", true},
      {"Ve_DIVI0", &MainWindow::runPagerStep, "by Page-Modul", false},
      {"Za_ZUZ16", &MainWindow::runAssemblerStep, "by Assembler-Modul", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    // The log is removed each round, so calls() sees only this round's start.
    kytest::fs::remove(prog / "calls.log");
    MainWindow& f = start();
    (f.*c.click)();
    std::vector<std::string> args{base()};
    if (c.withE) args.push_back("/E");
    EXPECT_EQ(calls(), std::vector<std::string>{call(c.tool, args)});
    EXPECT_EQ(ui->dialogs, QStringList{"TNCError"});  // never quiet

    // A line with "ERROR:" in the tool's error file changes the dialog so that Label2 names the
    // module.
    writeFile(prog / (std::string(c.tool) + ".err"), "X (2): ERROR: bad\r\n");
    QString label;
    ui->onDialog = [&](QDialog& d) { label = d.findChild<QLabel*>("Label2")->text(); };
    (f.*c.click)();
    EXPECT_EQ(label, c.module);
    // Removed again so the next tool's round starts without an error file.
    kytest::fs::remove(prog / (std::string(c.tool) + ".err"));
  }
  // A step whose input is missing does not start its tool.
  kytest::fs::remove(prog / "calls.log");
  // Removing the assembler's input makes the assembler step report the missing NAME.SRC and start
  // nothing.
  kytest::fs::remove(proj + "blink.src");
  MainWindow& f = start();
  f.runAssemblerStep();
  ASSERT_EQ(ui->errors.size(), 1);
  EXPECT_EQ(ui->errors[0].toStdString(), f.texts().missingFile(base() + ".SRC"));
  EXPECT_TRUE(calls().empty());
}

// Download needs blink.OBJ or blink.HEX; one missing-file error lists both names.
TEST_F(TavForm, DownloadNeedsAnObjectOrHexFileAndSimulatorStarts) {
  MainWindow& f = start();
  f.startDownload();
  ASSERT_EQ(ui->errors.size(), 1);
  EXPECT_EQ(ui->errors[0].toStdString(), f.texts().missingFile(base() + ".OBJ") + " or " + base() + ".HEX");
  // The name is written in lower case, so the HEX file must be found whatever the case.
  writeFile(base() + ".hex", ":00000001FF\r\n");
  f.startDownload();
  f.startSimulator();
  // Download and simulator start without waiting for their tools, so the test waits for both log
  // lines.
  ASSERT_TRUE(waitFor([&] { return calls().size() == 2; }));
  auto log = calls();
  // The two tools run at the same time, so their lines are sorted before comparing.
  std::sort(log.begin(), log.end());
  EXPECT_EQ(log, (std::vector<std::string>{call("Du_RAZ16", {base()}), call("Zu_DADU", {base()})}));
  // Still one error: the second download and the simulator reported nothing.
  EXPECT_EQ(ui->errors.size(), 1);
}

// The DEVICE line in the compiler's output decides the PIC type; an 18F device skips the pager, so
// the assembler is the second call.
TEST_F(TavForm, PagerRunsExceptForEighteenSeriesDevices) {
  struct {
    const char* device;
    bool pager;
  } cases[] = {{"16F877A", true}, {"18F452", false}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.device);
    kytest::fs::remove(prog / "calls.log");
    writeFile(prog / "Ky_DOD16.out", std::string("DEVICE    ") + c.device + ",HS_OSC\r\n");
    MainWindow& f = start();
    f.compile();
    auto log = calls();
    ASSERT_EQ(log.size(), c.pager ? 3u : 2u);
    // rfind with position 0 tests that the line starts with the tool's name.
    EXPECT_EQ(log[1].rfind(c.pager ? "Ve_DIVI0" : "Za_ZUZ16", 0), 0u);
    EXPECT_EQ(f.picType(), c.device);
    form.reset();
  }
}

// After a build the status line says what the program takes of the part: the program words of
// the HEX file (not the configuration word or the EEPROM data), the RAM figure of NAME.SRC.
TEST_F(TavForm, SizeOfTheBuiltProgramOnTheStatusLine) {
  // The comment lines of the output carry the RAM figure, 37 of 368 bytes, shown on the status
  // line.
  writeFile(prog / "Ky_DOD16.out",
            ";compiled:      14.12.2026 05:37:53\r\n;RAM:          37 of 368 bytes\r\n          DEVICE    "
            "16F877A\r\n");
  // words 0-2, one more at 0800h, the configuration word 2007h and two EEPROM bytes
  writeFile(kytest::fs::path(base() + ".HEX"),
            ":06000000831600308A00A7\r\n:02100000FF3FB0\r\n:02400E00723FFF\r\n:0442000001000200B7\r\n:"
            "00000001FF\r\n");
  MainWindow& f = start();
  f.compile();
  // 4 of 8192 words is 4 * 100 / 8192, about 0.05, which is shown as 0 %.
  EXPECT_EQ(f.statusPanel(5), "blink.HEX: 4 of 8192 words (0 %), RAM 37 of 368 bytes");
  writeFile(prog / "Ky_DOD16.err", "BLINK.BAS (3): ERROR: label expected\r\n");
  f.compile();
  // A build that ends in an error leaves the size panel empty.
  EXPECT_EQ(f.statusPanel(5), "");
}

TEST_F(TavForm, ErrorsPutTheCaretOnTheirLine) {
  struct Case {
    const char* tool;
    const char* errLine;
    int tab;
    int line;
    // steps counts the tools started: the compiler's error stops the build after one, the
    // assembler is the third.
    size_t steps;
  };
  const Case cases[] = {
      {"Ky_DOD16", "BLINK.BAS (17): ERROR: '=' expected", 0, 16, 1},
      {"Za_ZUZ16", "BLINK.SRC (5): ERROR: unknown mnemonic", 2, 4, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    kytest::fs::remove(prog / "calls.log");
    // The error line sits between other lines, so it is picked out from among them.
    writeFile(prog / (std::string(c.tool) + ".err"), std::string("Using x\r\n") + c.errLine + "\r\nend\r\n");
    MainWindow& f = start();
    // Tab 1 is shown first, so the switch to the error's tab is seen.
    f.showTab(1);
    f.compile();
    EXPECT_EQ(calls().size(), c.steps);
    // With an error the dialog is TCError, not the TNCError shown without one.
    EXPECT_EQ(ui->dialogs, QStringList{"TCError"});
    EXPECT_EQ(f.currentTab(), c.tab);
    int line = -1, column = -1;
    f.editor(c.tab)->getCursorPosition(&line, &column);
    EXPECT_EQ(line, c.line);
    EXPECT_TRUE(f.editor(c.tab)->hasSelectedText());
    form.reset();
    kytest::fs::remove(prog / (std::string(c.tool) + ".err"));
  }
}

// An assembler error in the code of a BASIC line (the compiler marks each line's code with its
// number) puts the caret on that BASIC line; one in code without a mark stays in NAME.SRC.
TEST_F(TavForm, JaLadenLoadsTheErrorFileIntoTabEight) {
  writeFile(prog / "Ky_DOD16.err", "BLINK.BAS (3): ERROR: label expected\r\n");
  MainWindow& f = start();
  bool offered = false;
  // While tab 8 is free, the dialog offers Laden and labels OK "Nein, nicht laden"; Laden loads
  // the error file into tab index 7.
  ui->onDialog = [&](QDialog& d) {
    auto* laden = d.findChild<QPushButton*>("Laden");
    offered = laden->isEnabled() && d.findChild<QPushButton*>("OK")->text() == "Nein, nicht laden";
    laden->click();
  };
  f.compile();
  EXPECT_TRUE(offered);
  EXPECT_EQ(f.tabFileName(7), base() + ".ERR");
  EXPECT_EQ(f.editor(7)->text().toStdString(), "BLINK.BAS (3): ERROR: label expected\r\n");
  EXPECT_EQ(f.findChild<QTabBar*>("TabControl1")->tabText(7), "blink.ERR");

  // With tab 8 taken, the dialog only offers OK, which shows the new error file there.
  writeFile(prog / "Ky_DOD16.err", "BLINK.BAS (4): ERROR: other\r\n");
  // Tab 8 now holds the first error file, so OK itself loads the new one there.
  ui->onDialog = [&](QDialog& d) {
    offered = d.findChild<QPushButton*>("Laden")->isEnabled();
    EXPECT_EQ(d.findChild<QPushButton*>("OK")->text(), "OK");
    d.findChild<QPushButton*>("OK")->click();
  };
  f.compile();
  EXPECT_FALSE(offered);
  EXPECT_EQ(f.editor(7)->text().toStdString(), "BLINK.BAS (4): ERROR: other\r\n");
}

// A file under the tool's name enables its menu item even when it is not executable; starting it
// then fails with a beep and an error.
TEST_F(TavForm, ToolThatCannotBeStartedIsReported) {
  writeFile(prog / "Ky_DOD16", "not a program");  // present but not executable
  MainWindow& f = start();
  EXPECT_TRUE(act("Compiler1")->isEnabled());
  f.compile();
  ASSERT_EQ(ui->errors.size(), 1);
  EXPECT_EQ(ui->errors[0].toStdString(), f.texts().startFailed(ky::kStartNotExecutable));
  EXPECT_EQ(ui->beeps, 1);
  EXPECT_TRUE(calls().empty());
}

TEST_F(TavForm, ToolThatDiesIsReportedAndStopsTheBuild) {
  // The compiler writes "started" and then kills itself with SIGKILL, so it ends without its usual
  // log line.
  kytest::writeScript(prog / "Ky_DOD16", "echo started >> \"$(dirname \"$0\")/calls.log\"\nkill -9 $$\n");
  MainWindow& f = start();
  f.compile();
  ASSERT_EQ(ui->errors.size(), 1);
  EXPECT_EQ(ui->errors[0].toStdString(), f.texts().message(kMsgToolBroken) + " Compiler-Modul");
  // Only the compiler's own line: a broken compiler ends the build before the pager and the
  // assembler.
  EXPECT_EQ(calls(), std::vector<std::string>{"started"});  // no pager, no assembler
}

// blink.bas is removed after start, so the open tab still holds its text while the build finds no
// file.
TEST_F(TavForm, MissingSourceIsReportedAndNothingRuns) {
  MainWindow& f = start();
  kytest::fs::remove(proj + "blink.bas");  // gone behind the editor's back
  // Even with tab 1 shown, the build is of blink.bas, the project's first file.
  f.showTab(1);
  f.compile();
  ASSERT_EQ(ui->errors.size(), 2);
  EXPECT_EQ(ui->errors[0].toStdString(), f.texts().missingFile(base() + ".bas"));
  // After the missing-file message the start itself is reported as failed with code 0.
  EXPECT_EQ(ui->errors[1].toStdString(), f.texts().startFailed(0));
  EXPECT_TRUE(calls().empty());
}

// The pager and the debugger are removed from the program folder, so their menu items are
// disabled, while the simulator, still present, stays enabled.
TEST_F(TavForm, ToolsAreEnabledByTheFilesInTheProgramFolder) {
  kytest::fs::remove(prog / "Ve_DIVI0");
  kytest::fs::remove(prog / "Di_REZOR");
  writeFile(prog / "Ky_DOD16.out", "DEVICE 16F84\r\n");
  MainWindow& f = start();
  EXPECT_FALSE(act("KyPAGE2")->isEnabled());
  EXPECT_FALSE(act("Debug1")->isEnabled());
  EXPECT_TRUE(act("Simulator1")->isEnabled());
  f.compile();  // without the pager the build goes from compiler to assembler
  auto log = calls();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1], call("Za_ZUZ16", {base()}));
}

// The programmer's .sleep file keeps it running for 30 seconds, long enough to be still alive when
// the editor closes.
TEST_F(TavForm, ProgrammerStartsOnceAndIsClosedWithTheEditor) {
  writeFile(prog / "Ky_RUR16.sleep", "");
  writeFile(base() + ".OBJ", ":00000001FF\r\n");
  MainWindow& f = start();
  f.startProgrammer();
  ASSERT_TRUE(waitFor([&] { return calls().size() == 1; }));
  EXPECT_EQ(calls()[0], call("Ky_RUR16", {base() + ".OBJ"}));
  const pid_t pid = f.tools().pid(Tool::Programmer);
  EXPECT_TRUE(f.tools().running(Tool::Programmer));

  // A repeated start finds the running programmer and starts none; the pid and the log stay as
  // they were.
  f.startProgrammer();  // already running: no second programmer (a start would change the pid at once)
  EXPECT_EQ(f.tools().pid(Tool::Programmer), pid);
  EXPECT_EQ(calls().size(), 1u);
  EXPECT_TRUE(ui->errors.isEmpty());

  f.close();
  // kill with signal 0 only checks the process; a non-zero result means the editor's close ended
  // the programmer.
  EXPECT_NE(kill(pid, 0), 0);
}

// Without blink.OBJ the programmer warns once and still starts, with no argument at all.
TEST_F(TavForm, ProgrammerWithoutObjectFileWarnsAndStillStarts) {
  MainWindow& f = start();
  f.startProgrammer();
  ASSERT_EQ(ui->errors.size(), 1);
  EXPECT_EQ(ui->errors[0].toStdString(), f.texts().missingFile(base() + ".OBJ"));
  EXPECT_TRUE(waitFor([&] { return calls().size() == 1; }));
  // Started empty: a name that does not load would only bring another message.
  EXPECT_EQ(calls()[0], call("Ky_RUR16", {}));
}

// Both tools sleep, so the programmer is still running when the debugger is asked for and must be
// stopped first.
TEST_F(TavForm, DebuggerClosesTheProgrammerFirst) {
  writeFile(prog / "Ky_RUR16.sleep", "");
  writeFile(prog / "Di_REZOR.sleep", "");
  MainWindow& f = start();
  f.startProgrammer();
  ASSERT_TRUE(waitFor([&] { return calls().size() == 1; }));
  ASSERT_TRUE(f.tools().running(Tool::Programmer));
  f.startDebugger();
  EXPECT_FALSE(f.tools().running(Tool::Programmer));
  EXPECT_TRUE(f.tools().running(Tool::Debugger));
  ASSERT_TRUE(waitFor([&] { return calls().size() == 2; }));
  EXPECT_EQ(calls()[1], call("Di_REZOR", {base()}));
}

TEST_F(TavForm, PicKitChoiceIsKeptAndShiftWritesTheReport) {
  // This pk2cmd logs only its arguments, each followed by "|", without a tool name or folder, and
  // echoes them to its output.
  kytest::writeScript(prog / "pk2cmd",
                      "echo \"pk2 $*\"\n"
                      // one write per call: the target commands run side by side
                      "line=; for a in \"$@\"; do line=\"$line$a|\"; done\n"
                      "printf '%s\\n' \"$line\" >> \"$(dirname \"$0\")/calls.log\"\n");
  writeFile(base() + ".hex", ":00000001FF\r\n");
  // The PIC type comes from the project's INI file and is passed as -PPIC16F628A.
  writeFile(proj + "blinkbas.INI", "[DEVICE]\r\nPICTYPE=16F628A\r\n");
  MainWindow& f = start();
  // The Shift state comes from the last key event anywhere in the editor.
  QKeyEvent shifted(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, "A");
  QApplication::sendEvent(f.editor(0), &shifted);
  // The choice is stored in tav.ini at once: PICKIT2 on, KY_RUR16 off.
  f.usePicKit2();
  EXPECT_TRUE(act("PICkit21")->isChecked());
  EXPECT_FALSE(act("KyPRG161")->isChecked());
  ky::IniFile tav(prog / "tav.ini");
  EXPECT_EQ(tav.readString("PROMMER", "PICKIT2"), "1");
  EXPECT_EQ(tav.readString("PROMMER", "KY_RUR16"), "0");
  EXPECT_EQ(tav.readString("AUTOCOMPLETE", "AUTOCOMPL"), "0");
  // Shift was held, so pk2cmd's output must appear in pk2rep.txt.
  ASSERT_TRUE(waitFor([&] { return calls().size() == 1 && kytest::fs::exists(prog / "pk2rep.txt"); }));
  EXPECT_EQ(calls()[0], "-PPIC16F628A|-F" + base() + ".hex|-M|-HK|");
  ASSERT_TRUE(waitFor([&] { return !readFile(prog / "pk2rep.txt").empty(); }));
  EXPECT_EQ(readFile(prog / "pk2rep.txt").substr(0, 16), "pk2 -PPIC16F628A");

  // Started again, the editor keeps the choice; without Shift there is no report file, and the
  // target commands go to pk2cmd as well.
  kytest::fs::remove(prog / "pk2rep.txt");
  // The new form reads tav.ini again, so the PICkit choice is still checked.
  MainWindow& g = start();
  EXPECT_TRUE(act("PICkit21")->isChecked());
  QKeyEvent plain(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  QApplication::sendEvent(g.editor(0), &plain);
  g.startProgrammer();
  g.switchTargetOn();
  g.switchTargetOff();
  ASSERT_TRUE(waitFor([&] { return calls().size() == 4; }));
  auto log = calls();
  // log[0] is the first form's call; the three new calls run side by side, so only they are
  // sorted.
  std::sort(log.begin() + 1, log.end());
  EXPECT_EQ(log[1], "-PPIC16F628A|-F" + base() + ".hex|-M|-HK|");
  // Switching the target on passes -T and -R, switching it off passes -W.
  EXPECT_EQ(log[2], "-PPIC16F628A|-T|-R|");
  EXPECT_EQ(log[3], "-PPIC16F628A|-W|");
  EXPECT_FALSE(kytest::fs::exists(prog / "pk2rep.txt"));
}

// blink.src is rewritten without a DEVICE line and the project has no INI file, so no PIC type is
// known and pk2cmd is never started.
TEST_F(TavForm, PicTypeMissingStopsThePicKitStart) {
  writeFile(base() + ".hex", ":00000001FF\r\n");
  writeFile(proj + "blink.src", "; no device line yet\r\n");
  MainWindow& f = start();
  f.switchTargetOn();
  ASSERT_EQ(ui->errors.size(), 1);
  EXPECT_EQ(ui->errors[0], "PIC type not defined");
  EXPECT_TRUE(calls().empty());
  (void)f;
}

// Each braced entry names a component class, an optional object name and an index before the
// colon; two entries can share one line, and one entry replaces message 13.
TEST_F(TavForm, LocalisationReplacesMenuCaptionsHintsAndMessages) {
  writeFile(prog / "Ky_Tav_M.txt",
            "{TMainMenu.Projekt1.2:&Save}{TMainMenu..1.0:&New file}{TSpeedButton.SpeedButton1.0:"
            "Build}\r\n{TPopupMenu1..0:&Reload}{TMeldung..13:Close editor?}\r\n");
  MainWindow& f = start();
  EXPECT_EQ(act("Speichern1")->text(), "&Save");
  EXPECT_EQ(act("Neu2")->text(), "&New file");
  EXPECT_EQ(act("Reload")->text(), "&Reload");
  EXPECT_EQ(f.findChild<QWidget*>("SpeedButton1")->toolTip(), "Build");
  EXPECT_EQ(f.texts().message(13), "Close editor?");
}

// Accepting the dialog with the current name leaves the tabs and texts alone; a new name replaces
// the project.
TEST_F(TavForm, NewProjectWithTheSameNameLeavesTheTabs) {
  MainWindow& f = start();
  ui->onDialog = [](QDialog& d) { d.accept(); };  // the field holds the current name
  f.newProject();
  EXPECT_EQ(f.tabFileName(1), proj + "lib.bas");
  EXPECT_FALSE(f.editor(0)->text().isEmpty());

  ui->onDialog = [](QDialog& d) {
    d.findChild<QLineEdit*>("Edit1")->setText("motor.v1");
    d.accept();
  };
  f.newProject();
  // The name "motor.v1" gives the project "motor": the part from the dot on is dropped.
  EXPECT_EQ(f.projectName(), "motor");
  // The new main file is named without a folder, and the other tabs are emptied.
  EXPECT_EQ(f.tabFileName(0), "motor.bas");
  EXPECT_EQ(f.tabFileName(1), " ");
  EXPECT_TRUE(f.editor(0)->text().isEmpty());
}

}  // namespace

// The same build with the suite's own compiler, pager and assembler from the build's program
// folder (linked into a temporary one, so that the editor's files stay out of the build).
class RealChain : public TavForm {
 public:
  // The suite's compiler, pager and assembler are linked into the temporary program folder; the
  // test is skipped if any of the three is not built.
  void SetUp() override {
    const std::string built = ky::programFolder();
    for (const char* tool : {"Ky_DOD16", "Ve_DIVI0", "Za_ZUZ16"}) {
      if (!ky::fileExists(built + tool)) GTEST_SKIP() << tool << " is not built";
      // A file of the same name would make create_symlink fail, so it is removed first.
      kytest::fs::remove(prog / tool);
      kytest::fs::create_symlink(built + tool, prog / tool);
    }
  }
};

TEST_F(RealChain, CompilerErrorPutsTheCaretOnItsLine) {
  writeFile(proj + "bad.bas", "REM the third line is wrong\r\n\r\nFOO BAR 12\r\nREM end\r\n");
  writeProject({proj + "bad.bas"}, "bad");
  MainWindow& f = start();
  f.compile();
  EXPECT_EQ(ui->dialogs, QStringList{"TCError"});
  EXPECT_EQ(f.errorLine(), 3);
  int line = -1, column = -1;
  f.editor(0)->getCursorPosition(&line, &column);
  EXPECT_EQ(line, 2);
  // A build with an error leaves no object file.
  EXPECT_FALSE(kytest::fs::exists(proj + "bad.OBJ"));
}

// A program of a single REM line must build; on failure the error file's text is printed.
TEST_F(RealChain, ProgramWithoutErrorsBecomesAnObjectFile) {
  writeFile(proj + "ok.bas", "REM nothing to do\r\n");
  writeProject({proj + "ok.bas"}, "ok");
  MainWindow& f = start();
  f.compile();
  EXPECT_FALSE(ui->dialogs.contains("TCError")) << readFile(proj + "ok.ERR");
  EXPECT_EQ(f.errorLine(), 0);
  EXPECT_TRUE(ky::fileExists(proj + "ok.OBJ"));
}
