// The editor as the user types: key commands, search and replace, folding, auto-completion,
// context help, utilities, panels, printing and the command line, driven offscreen.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRegularExpression>
#include <QTableWidget>
#include <QtTest/QTest>

#include "common/inifile.h"
#include "common/textfile.h"
#include "editor/core/helpsource.h"
#include "editor/findreplace.h"
#include "editor/mainwindow.h"
#include "editor/taveditor.h"
#include "formfixture.h"

using namespace ky::tav;
using kytest::TavForm;
using kytest::writeFile;

namespace {

// Fixture that opens one BASIC file in the main window and drives its first editor with simulated
// keys. The folders (prog, proj), the window (form), the recorded interaction (ui) and helpers
// such as waitFor come from TavForm.
class Behaviour : public TavForm {
 public:
  TavEditor* e = nullptr;
  // The file must exist before start() so the window opens it in tab 0. `e` is only valid after
  // this call, and keys() and caretAt() use it.
  MainWindow& startWith(const std::string& text) {
    writeFile(proj + "blink.bas", text);
    MainWindow& f = start();
    e = f.editor(0);
    return f;
  }
  std::string text() const { return e->text().toStdString(); }
  // "^K" = Ctrl-K, "\t" = Tab, other characters are typed.
  void keys(const std::string& script) {
    for (size_t i = 0; i < script.size(); ++i) {
      char c = script[i];
      if (c == '^' && i + 1 < script.size()) {
        QTest::keyClick(e, static_cast<Qt::Key>(Qt::Key_A + (script[++i] - 'A')), Qt::ControlModifier);
      } else if (c == '\t') {
        QTest::keyClick(e, Qt::Key_Tab);
      } else if (c == '#') {
        QTest::keyClick(e, static_cast<Qt::Key>(Qt::Key_0 + (script[++i] - '0')));
      } else {
        QTest::keyClick(e, c);
      }
    }
  }
  // An empty selection at `pos` moves the caret there without marking text.
  void caretAt(long pos) { e->selectRange(pos, pos); }
};

// The window hands its keys to the key commands; what they do is tested on a plain text.
TEST_F(Behaviour, BlocksCopyAndMoveThroughCtrlK) {
  startWith("");
  e->setText("abcdefgh");
  // Ctrl-K B at 2 and Ctrl-K K at 5 mark the block [2,5), that is "cde". Ctrl-K C at the end of
  // the text then appends a copy.
  caretAt(2);
  keys("^KB");
  caretAt(5);
  keys("^KK");  // block "cde"
  EXPECT_EQ(form->blockStart(), 2);
  EXPECT_EQ(form->blockLength(), 3);
  caretAt(8);
  keys("^KC");
  EXPECT_EQ(text(), "abcdefghcde");
  // Moving the block to the caret behind it: it ends up where the caret stood.
  caretAt(7);
  // "cde" leaves positions 2..4, so the caret at 7 falls to 4, giving "abfg" + "cde" + "hcde". The
  // move also clears the block.
  keys("^KV");
  EXPECT_EQ(text(), "abfgcdehcde");
  EXPECT_EQ(form->blockLength(), 0);
  // The prefix shows in panel 5 while it waits for its key.
  QTest::keyClick(e, Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(form->statusPanel(5), "CTRL-Q");
  // The undo takes back only the move; the earlier copy stays in the text.
  QTest::keyClick(e, Qt::Key_L);  // Ctrl-Q L: undo
  EXPECT_EQ(text(), "abcdefghcde");
  EXPECT_EQ(form->statusPanel(5), "");  // the prefix is gone with its second key
}

TEST_F(Behaviour, SearchWithAndWithoutMatchCaseAndRepeatWithCtrlL) {
  // Each line, "GOTO A\r\n" included, is eight characters long, so the second line starts at
  // offset 8. Without Match Case the first hit is offset 0; with it, the first exact "goto" is at
  // 8.
  startWith("GOTO A\r\ngoto B\r\nGoTo C\r\n");
  MainWindow& f = *form;
  f.showFind();
  f.findDialog()->setFindText("goto");
  f.findNext();
  EXPECT_EQ(e->selectionStart(), 0);
  EXPECT_EQ(e->selectedText(), "GOTO");
  keys("^L");
  EXPECT_EQ(e->selectionStart(), 8);
  f.findDialog()->findChild<QCheckBox*>("MatchCase")->setChecked(true);
  caretAt(0);
  f.findNext();
  EXPECT_EQ(e->selectionStart(), 8);
  keys("^L");  // no further "goto": message 10, both dialogs closed
  EXPECT_EQ(ui->infos.back(), "Suchstring nicht gefunden");
  EXPECT_FALSE(f.findDialog()->isVisible());
  // At least two beeps are expected, one for each search that finds nothing more.
  EXPECT_GE(ui->beeps, 2);
}

TEST_F(Behaviour, ReplaceOneAndAllKeepsTheClipboard) {
  startWith("LET A = 1\r\nlet B = 2\r\nLET C = 3\r\n");
  MainWindow& f = *form;
  QApplication::clipboard()->setText("mine");
  f.showReplace();
  auto* d = f.replaceDialog();
  d->setFindText("let");
  d->findChild<QLineEdit*>("ReplaceText")->setText("DIM");
  // false replaces only the next match, and that match ignores case: the upper-case "LET" at
  // offset 0 is replaced. Passing true replaces every remaining match, whatever its case.
  f.replaceFound(false);
  EXPECT_EQ(text(), "DIM A = 1\r\nlet B = 2\r\nLET C = 3\r\n");
  EXPECT_EQ(QApplication::clipboard()->text(), "mine");
  f.replaceFound(true);
  EXPECT_EQ(text(), "DIM A = 1\r\nDIM B = 2\r\nDIM C = 3\r\n");
  // Replace all leaves the replacement on the clipboard.
  EXPECT_EQ(QApplication::clipboard()->text(), "DIM");
  // Ctrl-Q A takes the word at the caret into the replace dialog.
  e->setCursorPosition(1, 5);
  keys("^QA");
  EXPECT_EQ(d->findText(), "B");
  EXPECT_TRUE(d->isVisible());
  keys("^U");
  EXPECT_FALSE(d->isVisible());
}

TEST_F(Behaviour, FoldingRoundTripThroughTheCollapseFile) {
  startWith(kytest::numberedLines(12, "LET A = "));
  MainWindow& f = *form;
  e->setSelection(2, 0, 8, 0);
  f.foldRegion();
  e->setSelection(4, 0, 6, 3);
  f.foldRegion();
  e->setSelection(5, 0, 5, 2);
  f.foldRegion();  // a single paragraph is no region
  e->setSelection(7, 0, 10, 0);
  f.foldRegion();  // crosses the outer region's end: refused
  // Adding regions marks the document modified, so they go out with the next save.
  EXPECT_TRUE(e->isModified());
  e->SendScintilla(QsciScintillaBase::SCI_FOLDLINE, 2, QsciScintillaBase::SC_FOLDACTION_CONTRACT);
  const std::vector<Region> expected = {{2, 8, true}, {4, 6, false}};
  EXPECT_EQ(e->regions(), expected);
  f.saveFile();
  f.reloadFile();
  EXPECT_EQ(e->regions(), expected);
  e->setSelection(5, 0, 5, 0);
  f.unfoldRegion();
  EXPECT_EQ(e->regions(), (std::vector<Region>{{2, 8, true}}));
}

TEST_F(Behaviour, CompletionListInTabOneWhenSwitchedOn) {
  // Completion is read from tav.ini at start, so the setting must be saved before startWith().
  ky::IniFile ini(prog / "tav.ini");
  ini.writeBool("AUTOCOMPLETE", "AUTOCOMPL", true);
  ini.save();
  startWith("");
  auto* list = form->autoCompleteList();
  form->show();
  e->setFocus();
  keys("L");
  EXPECT_FALSE(list->isVisible());  // one letter is not enough
  keys("C");
  ASSERT_TRUE(list->isVisible());
  QStringList shown;
  for (int i = 0; i < list->count(); ++i) shown << list->item(i)->text();
  // The entries for "LC" match without regard to case and are listed in order. Down then Return
  // picks the second one, which replaces the typed letters.
  EXPECT_EQ(shown, (QStringList{"LcdClear", "LcdDelay", "LcdInit", "LcdType", "LcdWrite"}));
  QTest::keyClick(e, Qt::Key_Down);
  QTest::keyClick(e, Qt::Key_Return);
  EXPECT_FALSE(list->isVisible());
  EXPECT_EQ(text(), "LcdDelay");
  // " QQ" starts a new word that matches no entry, so the list stays closed.
  keys(" QQ");
  EXPECT_FALSE(list->isVisible());
}

TEST_F(Behaviour, ContextHelpOpensTheStatementsEntry) {
  // The page as the build writes it, from the one source.
  writeFile(prog / "Ky_DOD16.html", kytest::readFile(std::string(KY_PROGRAM_DIR) + "/Ky_DOD16.html"));
  startWith("LOOP: HIGH RB.0\r\n      lcdwrite \"x\"\r\n");
  MainWindow& f = *form;
  const std::string page = kytest::readFile(prog / "Ky_DOD16.html");
  struct {
    int line, col;
    const char* topic;
  } cases[] = {{0, 7, "Marke_HIGH"}, {1, 8, "Marke_LCDWRITE"}, {0, 1, "Marke_LOOP"}};
  for (auto c : cases) {
    e->setCursorPosition(c.line, c.col);
    QTest::keyClick(e, Qt::Key_F1);
    ASSERT_FALSE(ui->opened.isEmpty());
    EXPECT_EQ(ui->opened.back().fragment(), c.topic);
    EXPECT_EQ(ui->opened.back().toLocalFile().toStdString(), prog / "Ky_DOD16.html");
  }
  EXPECT_NE(page.find("id=\"Marke_HIGH\""), std::string::npos);
  EXPECT_NE(page.find("id=\"Marke_LCDWRITE\""), std::string::npos);
  f.showHelp();
  EXPECT_EQ(ui->opened.back().fragment(), "Help_Topic");
  // Without the page, or without a program to show it: a note in the status bar, no box.
  const auto errors = ui->errors.size();
  // With opening set to fail, F1 only writes a note naming the page into status panel 5. No error
  // box is added, which the count check at the end confirms.
  ui->openWorks = false;
  QTest::keyClick(e, Qt::Key_F1);
  EXPECT_TRUE(f.statusPanel(5).contains("Ky_DOD16.html")) << f.statusPanel(5).toStdString();
  std::filesystem::remove(prog / "Ky_DOD16.html");
  ui->openWorks = true;
  const auto before = ui->opened.size();
  // Moving the caret clears the note. With the page deleted, F1 then opens nothing and notes the
  // page's name again.
  QTest::keyClick(e, Qt::Key_Right);
  EXPECT_EQ(f.statusPanel(5), "");
  QTest::keyClick(e, Qt::Key_F1);
  EXPECT_EQ(ui->opened.size(), before);
  EXPECT_TRUE(f.statusPanel(5).contains("Ky_DOD16.html"));
  EXPECT_EQ(ui->errors.size(), errors);
}

TEST_F(Behaviour, UtilitiesStartFromTheProgramFolderOrSayTheyAreMissing) {
  // Only VerEzov is placed in the program folder. The tool script records each call as
  // '|'-separated fields, which calls() reads back.
  kytest::writeScript(prog / "VerEzov", kytest::kToolScript);
  MainWindow& f = startWith("REM x\r\n");
  f.startCharacterDesigner();
  EXPECT_TRUE(waitFor([&] { return !calls().empty(); }));
  // The call must start with the program folder, the German language flag and --output; the output
  // path after it varies.
  EXPECT_EQ(calls().front().rfind("VerEzov|" + prog.path.string() + "|--lang|DE|--output|", 0), 0u)
      << calls().front();
  // A program that is not there is disabled, and its entry says why.
  EXPECT_TRUE(act("VEREzovacterDesigner1")->isEnabled());
  EXPECT_FALSE(act("DuraDidi1")->isEnabled());
  EXPECT_TRUE(act("DuraDidi1")->toolTip().contains("DuraDidi"));
  EXPECT_FALSE(act("N7SegmentPatternDesigner1")->isEnabled());
  // With neither the PDF nor the HTML manual present, an error is shown. The HTML page is the
  // fallback, and the PDF is found even under this spelling of its name.
  f.openManual();
  EXPECT_TRUE(ui->errors.back().startsWith("Kann PDF-Datei nicht öffnen"));
  // Without the PDF the HTML page is the manual; the PDF comes first when it is there.
  writeFile(prog / "Ky_DOD16.html", "<html></html>");
  f.openManual();
  EXPECT_EQ(ui->opened.back().toLocalFile().toStdString(), prog / "Ky_DOD16.html");
  writeFile(prog / "ky_dod16.PDF", "%PDF");
  f.openManual();
  EXPECT_EQ(ui->opened.back().toLocalFile().toStdString(), prog / "ky_dod16.PDF");
}

TEST_F(Behaviour, TheCharacterDesignersLinesLandAtTheCaret) {
  // The designer writes its lines to the file named after --output and ends.
  kytest::writeScript(prog / "VerEzov",
                      "while [ $# -gt 0 ]; do [ \"$1\" = --output ] && out=$2; shift; done\n"
                      "echo \"$out\" > \"$(dirname \"$0\")/output.name\"\n"
                      "printf 'VEREZOV 0, 4,14,31\\r\\nLCDWRITE 1 1 0\\r\\n' > \"$out\"\n");
  MainWindow& f = startWith("REM a\nREM b\n");
  // Offset 6 is the start of the second line. The inserted lines take the document's LF endings,
  // and the output file is deleted once it has been read.
  caretAt(6);
  f.startCharacterDesigner();
  // The editor's own timer looks for the ended designer.
  EXPECT_TRUE(waitFor([&] { return text() != "REM a\nREM b\n"; }));
  EXPECT_EQ(text(), "REM a\nVEREZOV 0, 4,14,31\nLCDWRITE 1 1 0\nREM b\n");
  auto name = ky::readLines(prog / "output.name");
  ASSERT_TRUE(name && !name->empty());
  EXPECT_FALSE(std::filesystem::exists(name->front()));
}

TEST_F(Behaviour, DataSheetListAndCharacterTable) {
  // The list has three lines. Blanks after the comma are dropped before the name is used, the line
  // without a comma is skipped, and the status panel ends with the number of skipped lines.
  writeFile(prog / "PIC_LIT.LST", "16F84, 16f84.pdf\r\n16F628,16F628.pdf\r\nno comma\r\n");
  writeFile(prog / "DOC/16f84.pdf", "%PDF");
  MainWindow& f = startWith("");
  f.showDataSheets();
  auto* grid = f.findChild<QTableWidget*>("StringGrid1");
  ASSERT_EQ(grid->rowCount(), 2);  // "no comma" names no document: skipped, and said so
  EXPECT_TRUE(f.statusPanel(5).endsWith(" 1")) << f.statusPanel(5).toStdString();
  EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), "PIC Controller");
  EXPECT_EQ(grid->item(1, 1)->text(), "16F628.pdf");
  emit grid->cellDoubleClicked(0, 0);
  EXPECT_EQ(ui->opened.back().toLocalFile().toStdString(), prog / "DOC/16f84.pdf");
  emit grid->cellDoubleClicked(1, 0);  // no such document
  EXPECT_TRUE(ui->errors.back().startsWith("Kann PDF-Datei nicht öffnen"));

  f.showCharTable();
  auto* table = f.findChild<QTableWidget*>("Asciitable");
  // Row 0 and column 0 are headers. Row r holds the high nibble r-1 and column c the low nibble
  // c-1, so cell (5,2) is 41h, 'A', and cell (9,1) is 80h.
  EXPECT_EQ(table->item(0, 0)->text(), "Hex");
  EXPECT_EQ(table->item(5, 0)->text(), "4x");
  EXPECT_EQ(table->item(0, 2)->text(), "x1");
  table->setCurrentCell(5, 2);
  EXPECT_EQ(table->item(5, 2)->text(), "A");
  EXPECT_EQ(f.findChild<QLabel*>("AsciiLabel")->text(), "Hex: 41 <=> Dez: 65");
  EXPECT_EQ(table->item(9, 1)->text(), QString::fromUtf8("\u20ac"));  // 80h in Windows-1252
  f.showLcdFont();
  EXPECT_TRUE(f.findChild<QWidget*>("LCD10Panel")->isVisibleTo(&f));
}

TEST_F(Behaviour, PrintsToAPdfFile) {
  MainWindow& f = startWith(kytest::numberedLines(150, "LET A = "));
  // The recorded interaction answers the print dialog with this file name; clearing it makes the
  // dialog count as cancelled, and then no file is written.
  ui->pdfFile = QString::fromStdString(proj + "out.pdf");
  f.printFile();
  const std::string pdf = kytest::readFile(proj + "out.pdf");
  ASSERT_GT(pdf.size(), 1000u);
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  // 150 lines take more than one page.
  auto pages = QRegularExpression("/Count (\\d+)")
                   .match(QString::fromLatin1(pdf.data(), static_cast<int>(pdf.size())));
  ASSERT_TRUE(pages.hasMatch());
  EXPECT_GE(pages.captured(1).toInt(), 2);
  ui->pdfFile.clear();
  std::filesystem::remove(proj + "out.pdf");
  f.printFile();  // cancelled
  EXPECT_FALSE(std::filesystem::exists(proj + "out.pdf"));
}

TEST_F(Behaviour, HighlightToggleKeepsTheModifiedMarkAndPopupOffersDeviceParameters) {
  for (const char* file : {"Keyword.dat", "Directiv.dat"})
    writeFile(prog / file, kytest::readFile(std::string(KY_DATA_DIR) + "/" + file));
  MainWindow& f = startWith("DEFINE DEVICE 16F84\r\nHIGH RB.0\r\n");
  e->setModified(true);
  f.toggleHighlight();
  EXPECT_TRUE(e->highlighting());
  EXPECT_EQ(f.highlightSwitch(0), 1);
  // Switching highlighting on or off must leave the modified mark as it was.
  EXPECT_TRUE(e->isModified());
  e->recolor();
  const long highPos = e->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, 1);
  EXPECT_EQ(e->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, highPos), KyLexer::Keyword);
  f.toggleHighlight();
  EXPECT_FALSE(e->highlighting());
  EXPECT_TRUE(e->isModified());

  // The caret is inside "DEVICE" on the DEFINE DEVICE line, which makes deviceLine() 0. From any
  // other line it is -1.
  e->setCursorPosition(0, 9);
  ASSERT_EQ(e->selectedText(), "");
  f.preparePopup();
  EXPECT_EQ(f.deviceLine(), 0);
  e->setCursorPosition(1, 1);
  f.preparePopup();
  EXPECT_EQ(f.deviceLine(), -1);
  // The dialog's place in the pop-up menu, hidden until a dialog is attached to it.
  EXPECT_TRUE(f.findChild<QMenu*>("PopupMenu1")->actions().contains(f.findChild<QAction*>("PICParameter1")));
}

TEST_F(Behaviour, CommandLineOpensAFileOrAProject) {
  writeFile(proj + "other.bas", "HIGH RB.1\r\n");
  auto scripted = std::make_unique<kytest::ScriptedInteraction>();
  // `ui` is taken from the raw pointer before the unique_ptr is moved into the window.
  ui = scripted.get();
  form = std::make_unique<MainWindow>(prog.folder(), std::move(scripted));
  // A .bas file given on the command line becomes a project of its own, named after the file.
  form->openOnStart(proj + "other.bas");
  form->startUp();
  EXPECT_EQ(form->tabFileName(0), proj + "other.bas");
  EXPECT_EQ(form->projectName(), "other");
  EXPECT_EQ(form->editor(0)->text(), "HIGH RB.1\r\n");
  EXPECT_TRUE(waitFor([&] { return form->windowTitle().startsWith("other.bas"); }));

  auto scripted2 = std::make_unique<kytest::ScriptedInteraction>();
  ui = scripted2.get();
  form = std::make_unique<MainWindow>(prog.folder(), std::move(scripted2));
  // LastProj.pcl names a project that does not exist. The project passed on the command line must
  // be opened instead, with its second file in tab 1 and no error shown.
  ky::writeLines(prog / "LastProj.pcl", {proj + "nothing"});
  form->openOnStart(proj + "blink.PCL");
  form->startUp();
  EXPECT_EQ(form->projectName(), "blink");
  EXPECT_EQ(form->tabFileName(1), proj + "lib.bas");
  EXPECT_TRUE(ui->errors.isEmpty());
  EXPECT_EQ(form->settingsFolder(), prog.folder());
}

}  // namespace

namespace {

// Each case saves LANG and restarts the window: an empty value gives the German texts, "EN" the
// English ones.
TEST_F(Behaviour, EnglishTextsWhenTheSettingPicksThem) {
  writeFile(prog / "Ky_Tav_M_EN.txt", kytest::readFile(std::string(KY_DATA_DIR) + "/Ky_Tav_M_EN.txt"));
  writeFile(prog / "Ky_Tav_M.txt", kytest::readFile(std::string(KY_DATA_DIR) + "/Ky_Tav_M.txt"));
  struct {
    const char* lang;
    const char* menu;
    const char* item;
    const char* insert;
    const char* notFound;
  } cases[] = {
      {"", "&Projekt", "&Neu", "Einfügen", "Suchstring nicht gefunden"},
      {"EN", "&Project", "&New", "Insert", "Search text not found"},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.lang);
    ky::IniFile ini(prog / "tav.ini");
    ini.writeString("LANGUAGE", "LANG", c.lang);
    ini.save();
    MainWindow& f = startWith("x\r\n");
    EXPECT_EQ(f.findChild<QMenu*>("Projekt1")->menuAction()->text(), QString::fromUtf8(c.menu));
    EXPECT_EQ(f.findChild<QAction*>("Neu1")->text(), QString::fromUtf8(c.item));
    // The insert-mode label in panel 3 appears only after start-up, so the test waits for it.
    EXPECT_TRUE(waitFor([&] { return f.statusPanel(3) == QString::fromUtf8(c.insert); }))
        << f.statusPanel(3).toStdString();
    f.showFind();
    f.findDialog()->setFindText("nothing");
    f.findNext();
    EXPECT_EQ(ui->infos.back(), QString::fromUtf8(c.notFound));
    // Closing the tools ends anything started before the next case restarts the window.
    form->tools().closeAll();
  }
}

}  // namespace
