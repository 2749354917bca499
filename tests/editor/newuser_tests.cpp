// What a new user meets first: the Program button, the keys and the menus that show them,
// replace all, the window title, the language, the start without a box, indent, tab names,
// colouring, the child programs, the pop-up on the DEVICE line and `Ky_Tav --help`.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QProcess>
#include <QTabBar>
#include <QtTest/QTest>

#include "common/inifile.h"
#include "editor/errordialogs.h"
#include "editor/findreplace.h"
#include "editor/taveditor.h"
#include "formfixture.h"

using namespace ky::tav;
using kytest::readFile;
using kytest::TavForm;
using kytest::writeFile;

namespace {

namespace fs = std::filesystem;

// Fixture that starts the editor on a blink.bas of the test's choosing and checks which tools it
// called.
class NewUser : public TavForm {
 public:
  TavEditor* e = nullptr;
  // The file is written before start(), so the editor opens it as the first tab; e points at that
  // tab's editor.
  MainWindow& startWith(const std::string& text) {
    writeFile(proj + "blink.bas", text);
    e = start().editor(0);
    return *form;
  }
  bool called(const std::string& tool) const {
    // rfind with position 0 is a prefix test: a call counts if it starts with the tool name and
    // '|'.
    for (const auto& c : calls())
      if (c.rfind(tool + "|", 0) == 0) return true;
    return false;
  }
  // The assembler stand-in also leaves an object file, as the real one does.
  void assemblerWritesObj() {
    // The script first touches "$1.OBJ", so after an assembler run the object file exists for the
    // programmer step.
    kytest::writeScript(prog / "Za_ZUZ16", std::string("touch \"$1.OBJ\"\n") + kytest::kToolScript);
  }
  static void age(const std::string& file, int seconds) {
    // Sets the file's modification time that many seconds back; 0 stamps it with the present time.
    fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::seconds(seconds));
  }
};

TEST_F(NewUser, ProgramButtonGivesTheObjFileAndRefusesAnOldOne) {
  MainWindow& f = startWith("HIGH RB.0\r\n");
  const std::string obj = base() + ".OBJ";
  // The cases share one window and run in order, each building on the state the one before left.
  struct Case {
    const char* name;
    std::function<void()> prepare;
    bool starts;
    const char* message;  // the start of the error shown, "" for none
  } cases[] = {

      {"OBJ older than the source",
       [&] {
         // An object file 60 seconds older than the source must be refused.
         writeFile(obj, "obj");
         age(obj, 60);
       },
       false, "OBJ-Datei ist älter"},
      {"source changed in the editor", [&] { e->insertBytes(0, "REM\r\n"); }, false, "OBJ-Datei ist älter"},
      {"OBJ newer than the source",
       [&] {
         // Saving first, then ageing the source and stamping the object file now, makes the object
         // the newer of the two.
         f.saveFile();
         age(proj + "blink.bas", 60);
         age(obj, 0);
       },
       true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared so each case sees only its own error.
    ui->errors.clear();
    c.prepare();
    f.startProgrammer();
    if (c.starts) {
      ASSERT_TRUE(waitFor([&] { return called("Ky_RUR16"); }));
      EXPECT_EQ(calls().back(), call("Ky_RUR16", {obj}));
      EXPECT_TRUE(ui->errors.isEmpty()) << ui->errors.join('|').toStdString();
    } else {
      // -1 means no programmer process was started.
      EXPECT_EQ(f.tools().pid(Tool::Programmer), -1);  // a start would have set it at once
      EXPECT_FALSE(called("Ky_RUR16"));
      ASSERT_EQ(ui->errors.size(), 1);
      // Only the message's start is compared; fromUtf8 is needed for the umlaut.
      EXPECT_TRUE(ui->errors[0].startsWith(QString::fromUtf8(c.message))) << ui->errors[0].toStdString();
    }
  }
}

TEST_F(NewUser, KeysCompileProgramAndSaveAndTheMenusShowThem) {
  assemblerWritesObj();
  MainWindow& f = startWith("HIGH RB.0\r\n");
  ASSERT_NE(act("CompileAndProgram1"), nullptr);
  EXPECT_EQ(act("Compiler1")->shortcut(), QKeySequence(Qt::Key_F9));
  EXPECT_EQ(act("CompileAndProgram1")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F9));
  EXPECT_EQ(act("Speichern")->shortcut(), QKeySequence(QKeySequence::Save));

  e->setCursorPosition(0, 0);
  // Types "REM " at the start of the line, then Ctrl+S must save that exact text and clear the
  // modified flag.
  QTest::keyClicks(e, "REM ");
  QTest::keyClick(e, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(readFile(proj + "blink.bas"), "REM HIGH RB.0\r\n");
  EXPECT_FALSE(e->isModified());

  // F9 alone runs only the assembler; Ctrl+F9 then also runs the programmer with the object file
  // the script left.
  QTest::keyClick(e, Qt::Key_F9);
  ASSERT_TRUE(waitFor([&] { return called("Za_ZUZ16"); }));
  EXPECT_FALSE(called("Ky_RUR16"));
  QTest::keyClick(e, Qt::Key_F9, Qt::ControlModifier);
  ASSERT_TRUE(waitFor([&] { return called("Ky_RUR16"); }));
  EXPECT_EQ(calls().back(), call("Ky_RUR16", {base() + ".OBJ"}));
  // The key commands of old stay: Ctrl-Y still deletes the line.
  QTest::keyClick(e, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(e->text(), "");
  (void)f;
}

TEST_F(NewUser, ReplaceAllCoversTheWholeTextCountsAndUndoesAsOne) {
  // "let" in mixed case tests that replace all ignores case here.
  const std::string text = "LET A = 1\r\nlet B = 2\r\nLET C = 3\r\n";
  MainWindow& f = startWith(text);
  // Row 2, column 5 lies behind the last "LET", so the three hits are found only if replace all
  // covers the text before the cursor.
  e->setCursorPosition(2, 5);  // after the last hit
  f.showReplace();
  f.replaceDialog()->setFindText("let");
  f.replaceDialog()->findChild<QLineEdit*>("ReplaceText")->setText("LETTER");
  f.replaceFound(true);
  EXPECT_EQ(e->text().toStdString(), "LETTER A = 1\r\nLETTER B = 2\r\nLETTER C = 3\r\n");
  ASSERT_FALSE(ui->infos.isEmpty());
  // The information message ends with the number of replacements, 3 for the three lines.
  EXPECT_TRUE(ui->infos.back().endsWith(" 3")) << ui->infos.back().toStdString();
  EXPECT_EQ(QApplication::clipboard()->text(), "LETTER");
  // A single undo must give back the whole original, so the three replacements form one undo step.
  e->undo();
  EXPECT_EQ(e->text().toStdString(), text);
}

TEST_F(NewUser, TitleTabsAboutBoxColouringAndIndent) {
  // Started on its own: the about box, shown under a title that names file and project.
  MainWindow& f = startWith("HIGH RB.0\r\n");
  // A start without a file on the command line shows exactly one about box.
  ASSERT_EQ(ui->infoTitles.size(), 1);
  EXPECT_TRUE(ui->infoTitles[0].startsWith("blink.bas - Ky_Tav")) << ui->infoTitles[0].toStdString();
  EXPECT_TRUE(ui->infoTitles[0].endsWith(QString::fromStdString(proj + "blink")));
  auto* tabs = f.findChild<QTabBar*>("TabControl1");
  EXPECT_EQ(tabs->tabText(0), "blink.bas");
  EXPECT_EQ(tabs->tabText(1), "lib.bas");
  // The tab shows only the file name; the tooltip holds the full path.
  EXPECT_EQ(tabs->tabToolTip(1).toStdString(), proj + "lib.bas");
  f.showTab(1);
  EXPECT_TRUE(f.windowTitle().startsWith("lib.bas - Ky_Tav"));
  f.showTab(0);

  // A new line takes the indent of the line above.
  e->setText("    HIGH RB.0");
  // Column 13 is the end of "    HIGH RB.0" (4 blanks and 9 characters), so Return splits nothing
  // off.
  e->setCursorPosition(0, 13);
  QTest::keyClick(e, Qt::Key_Return);
  QTest::keyClicks(e, "LOW");
  EXPECT_EQ(e->text(1), "    LOW");

  // A file named on the command line opens without the box; a first start colours.
  fs::remove(prog / "LastProj.pcl");
  writeFile(proj + "fresh.bas", "HIGH RB.1\r\n");
  startOn(proj + "fresh.bas");
  EXPECT_TRUE(ui->infos.isEmpty()) << ui->infos.join('|').toStdString();
  EXPECT_TRUE(form->editor(0)->highlighting());
  EXPECT_EQ(form->findChild<QTabBar*>("TabControl1")->tabText(0), "fresh.bas");
}

TEST_F(NewUser, LanguageFollowsTheLocaleAndTheMenuSwitchesIt) {
  for (const char* f : {"Ky_Tav_M.txt", "Ky_Tav_M_EN.txt"})
    writeFile(prog / f, readFile(std::string(KY_DATA_DIR "/") + f));
  // Restores the German default however the test ends, so later tests still read German texts.
  struct Guard {
    ~Guard() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
  } guard;
  // With the locale set to English and no language in tav.ini, the editor must start in English.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  MainWindow& f = startWith("HIGH RB.0\r\n");
  auto menuText = [&] { return f.findChild<QMenu*>("Projekt1")->menuAction()->text(); };
  // Builds an error dialog for the given module name and returns the text of its Label2.
  auto byLabel = [&](const char* module) {
    writeFile(base() + ".ERR", "blink.bas (1): ERROR: x\r\n");
    TCError d(f, base() + ".ERR", module);
    return d.findChild<QLabel*>("Label2")->text();
  };
  EXPECT_EQ(menuText(), "&Project");
  ASSERT_NE(act("LanguageDE"), nullptr);
  EXPECT_EQ(act("CompileAndProgram1")->text(), "Compile and &program");
  EXPECT_EQ(byLabel("Compiler-Modul"), "by the compiler (Ky_DOD16)");
  EXPECT_TRUE(act("LanguageEN")->isChecked());

  // Switching from the menu changes captions at once, moves the check mark and stores "DE" in
  // tav.ini.
  act("LanguageDE")->trigger();
  EXPECT_EQ(menuText(), "&Projekt");
  EXPECT_EQ(act("Neu1")->text(), "&Neu");
  EXPECT_EQ(byLabel("Compiler-Modul"), "by Compiler-Modul");
  EXPECT_TRUE(act("LanguageDE")->isChecked());
  EXPECT_FALSE(act("LanguageEN")->isChecked());
  EXPECT_EQ(ky::IniFile(prog / "tav.ini").readString("LANGUAGE", "LANG"), "DE");

  // The choice outlives the locale.
  start();
  EXPECT_EQ(form->findChild<QMenu*>("Projekt1")->menuAction()->text(), "&Projekt");
  act("LanguageEN")->trigger();
  EXPECT_EQ(form->findChild<QMenu*>("Projekt1")->menuAction()->text(), "&Project");
  EXPECT_EQ(act("Neu1")->text(), "&New");
}

TEST_F(NewUser, FinishedProgramsAreReaped) {
  // The object file is written before start and the source is aged 60 seconds, so the programmer
  // is allowed to start.
  writeFile(base() + ".OBJ", "obj");
  startWith("HIGH RB.0\r\n");
  age(proj + "blink.bas", 60);
  form->startProgrammer();
  const pid_t pid = form->tools().pid(Tool::Programmer);
  ASSERT_GT(pid, 0);
  // Gone from the process table, not left as a zombie.
  EXPECT_TRUE(waitFor([&] { return !fs::exists("/proc/" + std::to_string(pid)); }));
}

TEST_F(NewUser, PopupOnTheDeviceLineUnderTheMouse) {
  MainWindow& f = startWith("HIGH RB.0\r\nDEFINE DEVICE 16F877A\r\nLOW RB.0\r\n");
  // The window must be shown and exposed for Scintilla to turn text positions into pixel points.
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  // The cursor is put on another line, so the pop-up must take the DEVICE line from the mouse
  // point, not from the cursor.
  e->setCursorPosition(2, 0);
  const long at = e->SendScintilla(QsciScintillaBase::SCI_FINDCOLUMN, 1UL, 16L);  // on "16F877A"
  const QPoint p(static_cast<int>(e->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, at)) + 2,
                 static_cast<int>(e->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, at)) + 2);
  emit e->customContextMenuRequested(p);
  auto* popup = f.findChild<QMenu*>("PopupMenu1");
  EXPECT_TRUE(act("PICParameter1")->isEnabled());
  // deviceLine() is the zero-based line under the mouse.
  EXPECT_EQ(f.deviceLine(), 1);
  popup->hide();
}

TEST(EditorCommandLine, HelpAndVersionWithoutADisplay) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // With every display variable removed, help and version must still print and exit.
  for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(v);
  p.setProcessEnvironment(env);
  for (const char* option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    p.start(KY_PROGRAM_DIR "/Ky_Tav", {option});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(out.startsWith(option == std::string("--help") ? "usage: Ky_Tav" : "Ky_Tav (Ky suite)"))
        << out.toStdString() << p.readAllStandardError().toStdString();
  }
}

// An option the editor does not know ends the start with the usage; Qt's own options are Qt's.
TEST(EditorCommandLine, UnknownOptionIsRefusedQtOptionsAreNot) {
  struct Case {
    QStringList args;
    // The case expects "" when the window opens and the option name when the start is refused.
    QString refused;  // "" when the window opens
  } cases[] = {
      {{"--bogus"}, "--bogus"},
      {{"-x", "prog.bas"}, "-x"},
      {{"-platform", "offscreen", "-style", "fusion", "--verbose"}, "--verbose"},
      {{"-platform", "offscreen", "-style=fusion", "--reverse"}, ""},
      {{"--platform", "offscreen", "-qwindowtitle", "T", "--", "-odd.bas"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(v);
    // HOME and the working folder are moved to the temp folder, so an accepted start does not
    // write into the user's own folders.
    env.insert("HOME", QDir::tempPath());
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(QDir::tempPath());
    p.start(KY_PROGRAM_DIR "/Ky_Tav", c.args);
    ASSERT_TRUE(p.waitForStarted(10000));
    // A refused start ends at once; an accepted one opens its window and runs until killed.
    const bool ended = p.waitForFinished(c.refused.isEmpty() ? 2500 : 10000);
    EXPECT_EQ(ended, !c.refused.isEmpty());
    // An accepted start is killed and waited for before the next case.
    if (!ended) {
      p.kill();
      p.waitForFinished(5000);
      continue;
    }
    // A refused option ends with exit code 2, the unknown option named first and the usage after
    // it.
    EXPECT_EQ(p.exitCode(), 2);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(err.startsWith("Ky_Tav: unknown option " + c.refused + "\n")) << err.toStdString();
    EXPECT_TRUE(err.contains("usage: Ky_Tav")) << err.toStdString();
  }
}

}  // namespace
