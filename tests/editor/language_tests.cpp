// Every dialog, panel and message of the editor speaks the language tav.ini picks: opened
// offscreen in English, none of their texts is German, and in German none is English.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTableWidget>
#include <QtTest/QTest>

#include <algorithm>
#include <filesystem>

#include <set>
#include <vector>

#include "common/inifile.h"
#include "editor/errordialogs.h"
#include "editor/findreplace.h"
#include "editor/menutable.h"
#include "editor/taveditor.h"
#include "formfixture.h"

using namespace ky::tav;
using kytest::readFile;
using kytest::TavForm;
using kytest::writeFile;

namespace {

using TextSet = std::set<QString>;

// Each entry's text loses its '&' accelerator marks and outer blanks, the same cleaning foreign()
// applies to shown texts, so the two sides compare equal. Entries with the same text collapse into
// one set element.
TextSet textsOf(const std::string& localisationFile) {
  TextSet texts;
  for (const auto& e : readLocalisationFile(localisationFile))
    texts.insert(QString::fromStdString(e.text).remove('&').trimmed());
  return texts;
}

// Everything a user reads on the widget and its children.
QStringList visibleTexts(QWidget* w) {
  // The title and tooltip are often empty; that does no harm because foreign() drops empty parts
  // before looking them up.
  QStringList out{w->windowTitle(), w->toolTip()};
  // Collects the header captions and every cell text of a table; headers or cells that hold no
  // item are skipped.
  auto items = [&out](QTableWidget* t) {
    for (int c = 0; c < t->columnCount(); ++c)
      if (auto* h = t->horizontalHeaderItem(c)) out << h->text();
    for (int r = 0; r < t->rowCount(); ++r)
      for (int c = 0; c < t->columnCount(); ++c)
        if (auto* i = t->item(r, c)) out << i->text();
  };
  // findChildren searches the whole tree by default, so nested panels and dialogs inside w are
  // covered; w itself is appended so its own label, button or table texts are read too.
  QList<QWidget*> widgets = w->findChildren<QWidget*>();
  widgets << w;
  for (QWidget* c : widgets) {
    out << c->toolTip();
    if (auto* l = qobject_cast<QLabel*>(c)) out << l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(c)) out << b->text();
    if (auto* g = qobject_cast<QGroupBox*>(c)) out << g->title();
    // Each line of a plain text edit becomes its own entry, so one foreign line is reported on its
    // own.
    if (auto* p = qobject_cast<QPlainTextEdit*>(c)) out << p->toPlainText().split('\n');
    if (auto* box = qobject_cast<QComboBox*>(c))
      for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    if (auto* t = qobject_cast<QTableWidget*>(c)) items(t);
  }
  // Actions carry the menu and pop-up captions, which are not QWidget texts, so they are read
  // separately from w and all its descendants.
  for (QAction* a : w->findChildren<QAction*>()) out << a->text() << a->toolTip();
  return out;
}

// Fixture that puts both language files and the device files into the program folder, then holds
// the cleaned German and English texts for foreign() to compare against.
class Language : public TavForm {
 public:
  TextSet german, english;

  void SetUp() override {
    TavForm::SetUp();
    // Each file is copied from the data folder under the same name, so the editor reads the
    // shipped texts and device lists.
    for (const char* f : {"Ky_Tav_M.txt", "Ky_Tav_M_EN.txt", "DEFAULT.EQU", "Ky_DOD16.PIC"})
      writeFile(prog / f, readFile(std::string(KY_DATA_DIR "/") + f));
    // Writes a one-line PIC_LIT.LST so the data sheets case has a list file to read.
    writeFile(prog / "PIC_LIT.LST", "16F84,16f84.pdf\r\n");
    german = textsOf(prog / "Ky_Tav_M.txt");
    // Both sets are filled after the files are written, from the copies the editor itself will
    // read.
    english = textsOf(prog / "Ky_Tav_M_EN.txt");
  }

  // The language is written to tav.ini before start(), so the new window reads it as it starts;
  // the tests pass "EN" for English and "" for German.
  MainWindow& startIn(const char* language) {
    ky::IniFile ini(prog / "tav.ini");
    ini.writeString("LANGUAGE", "LANG", language);
    ini.save();
    return start();
  }

  // Texts of the other language that this one does not share ("OK", "Debugger"), looked for in
  // every part of a shown text: "Hex: 41 <=> Dez: 65", "Error (*.ERR *.err)".
  static QStringList foreign(const QStringList& shown, const TextSet& other, const TextSet& own) {
    // kParts cuts at ':', newline, ',', ';', "<=>" or two or more blanks; kPattern drops any
    // bracketed part. "Hex: 41 <=> Dez: 65" gives "Hex", "41", "Dez", "65", and "Error (*.ERR
    // *.err)" becomes "Error".
    static const QRegularExpression kParts(R"([:\n,;]|<=>|\s{2,})"), kPattern(R"(\([^)]*\))");
    QStringList hits;
    for (const QString& text : shown)
      for (QString part : QString(text).remove('&').split(kParts)) {
        part = part.remove(kPattern).trimmed();
        // A part counts only if it belongs to the other language and not to this one, so words
        // both files share pass. A hit records the whole text with the matched part in brackets
        // for the failure message.
        if (!part.isEmpty() && other.count(part) && !own.count(part)) hits << text + "  [" + part + "]";
      }
    return hits;
  }
};

// Each row opens one dialog or panel and returns what it shows.
struct DialogCase {
  // Shown in SCOPED_TRACE together with the language setting.
  const char* name;
  // Gets the fixture and the started window, and returns every text the dialog or panel showed.
  std::function<QStringList(Language&, MainWindow&)> open;
};

// clang-format off
const DialogCase kDialogs[] = {
    {"find", [](Language&, MainWindow& f) { f.showFind(); return visibleTexts(f.findDialog()); }},
    {"replace", [](Language&, MainWindow& f) { f.showReplace(); return visibleTexts(f.replaceDialog()); }},
    {"new project", [](Language& t, MainWindow& f) {
       QStringList seen;
       // The dialog runs through the test's ui object, which hands it to onDialog; its texts are
       // read there while it is open. If no dialog comes, seen stays empty and the size check in
       // the test fails.
       t.ui->onDialog = [&seen](QDialog& d) { seen = visibleTexts(&d); };
       f.newProject();
       return seen;
     }},
    {"error file", [](Language& t, MainWindow& f) {
       // One error line is enough for TCError to have something to show; the dialog is built
       // directly with the file and a module name.
       writeFile(t.base() + ".ERR", "blink.bas (3): error 17\r\n");
       TCError d(f, t.base() + ".ERR", "Ky_DOD16");
       return visibleTexts(&d);
     }},
    {"character table", [](Language&, MainWindow& f) {
       f.showCharTable();
       auto* table = f.findChild<QTableWidget*>("Asciitable");
       // A cell is selected before reading, so the panel's texts are taken with a current cell.
       table->setCurrentCell(5, 2);
       return visibleTexts(f.findChild<QWidget*>("Panel3"));
     }},
    {"LCD font", [](Language&, MainWindow& f) {
       f.showLcdFont();
       return visibleTexts(f.findChild<QWidget*>("LCD10Panel"));
     }},
    {"data sheets", [](Language&, MainWindow& f) {
       f.showDataSheets();
       return visibleTexts(f.findChild<QWidget*>("Panel2"));
     }},
    {"PIC parameters", [](Language& t, MainWindow& f) {
       TavEditor* e = f.editor(0);
       // The cursor at column 9 is inside "device", the only place where the pop-up enables the
       // parameter entry.
       e->setText("define device 16F628, xt_osc\r\n");
       e->setCursorPosition(0, 9);
       auto* popup = f.findChild<QMenu*>("PopupMenu1");
       // aboutToShow is emitted by hand so the pop-up updates its entries for the cursor position
       // before the entry is triggered.
       emit popup->aboutToShow();
       QStringList seen;
       t.ui->onDialog = [&seen](QDialog& d) { seen = visibleTexts(&d); };
       f.findChild<QAction*>("PICParameter1")->trigger();
       return seen;
     }},
    {"file dialogs", [](Language& t, MainWindow& f) {
       // The three file dialogs go through the test's ui object, which gathers their titles and
       // filters into fileDialogTexts.
       f.saveProjectAs();
       f.openFile();
       f.saveFileAs();
       return t.ui->fileDialogTexts;
     }},
    {"message boxes", [](Language& t, MainWindow& f) {
       f.showAbout();
       // Each step below raises a message: the about box, an error for the missing program, a
       // search without a hit, and the question on closing a changed text.
       f.startDuraDidi();  // not in the program folder
       f.showFind();
       f.findDialog()->setFindText("nowhere");
       f.findNext();
       f.editor(0)->setText("x");
       // Every question is answered no, so closing the project stops at the question.
       t.ui->answer = [](const QString&) { return false; };
       f.closeProject();
       return t.ui->infos + t.ui->errors + t.ui->questions;
     }},
    {"main window", [](Language&, MainWindow& f) {
       // The status bar's texts are filled after start; waiting until panel 3 has a text keeps
       // them in the reading.
       EXPECT_TRUE(TavForm::waitFor([&] { return !f.statusPanel(3).isEmpty(); }));  // the status bar's texts
       return visibleTexts(&f);
     }},
};
// clang-format on

TEST_F(Language, NoDialogShowsTextsOfTheOtherLanguage) {
  // Each setting is paired with its own texts and the texts it must not show.
  struct {
    const char* setting;
    const TextSet* own;
    const TextSet* other;
  } languages[] = {{"EN", &english, &german}, {"", &german, &english}};
  for (auto lang : languages) {
    for (const DialogCase& d : kDialogs) {
      SCOPED_TRACE(std::string(lang.setting) + " " + d.name);
      // Every case starts a fresh window in the language under test, so no dialog left open by an
      // earlier case is read.
      MainWindow& f = startIn(lang.setting);
      const QStringList shown = d.open(*this, f);
      // At least two texts guard against a case that read nothing and so could not fail.
      EXPECT_GE(shown.size(), 2);
      // All hits are joined into one string, so a failure lists every foreign text at once.
      EXPECT_EQ(foreign(shown, *lang.other, *lang.own).join(" | ").toStdString(), "");
      form->tools().closeAll();
    }
  }
}

// Every dialog text has its English entry, and the German file says what the program says.
TEST(LanguageFiles, EveryDialogTextInBothFiles) {
  // The English entries are kept raw to look up by class, component and index; the German file
  // goes through EditorTexts to see what the program would show.
  const auto englishEntries = readLocalisationFile(std::string(KY_DATA_DIR) + "/Ky_Tav_M_EN.txt");
  EditorTexts german;
  german.apply(readLocalisationFile(std::string(KY_DATA_DIR) + "/Ky_Tav_M.txt"));
  for (const DialogDefaults& d : dialogDefaults())
    for (int n = 1; n <= static_cast<int>(d.texts.size()); ++n) {
      const std::string& text = d.texts[n - 1];
      // The German file must give back each default text unchanged.
      EXPECT_EQ(german.dialog(d.dialog, text), text) << d.dialog;
      const bool translated = std::any_of(englishEntries.begin(), englishEntries.end(), [&](const auto& e) {
        // The English file must hold a TDialog entry for this dialog with exactly the index {n}.
        return e.cls == "TDialog" && e.component == d.dialog && e.index == std::vector<int>{n};
      });
      EXPECT_TRUE(translated) << d.dialog << "." << n << ": " << text;
    }
}

// The German file is a full template for translators: with it or without it, the same texts.
TEST_F(Language, GermanFileSaysWhatTheProgramSays) {
  QStringList withFile, builtIn;
  // The first pass reads the window with the German file present; the second removes the file
  // first and reads the built-in texts. Both must match in content and order.
  for (QStringList* texts : {&withFile, &builtIn}) {
    if (texts == &builtIn) std::filesystem::remove(prog / "Ky_Tav_M.txt");
    MainWindow& f = startIn("");
    *texts = visibleTexts(&f);
    form->tools().closeAll();
  }
  EXPECT_EQ(withFile, builtIn);
}

// Qt's own buttons (Yes/No of the questions) follow the setting too.
TEST_F(Language, QtsButtonsFollowTheSetting) {
  const QString translations = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  // Without Qt's German translation the Yes button stays English in both settings, so the test
  // cannot tell the two apart and is skipped.
  if (!QFile::exists(translations + "/qtbase_de.qm")) GTEST_SKIP() << "no German Qt translation here";
  struct {
    const char* setting;
    const char* yes;
  } cases[] = {{"", "&Ja"}, {"EN", "&Yes"}};
  for (auto c : cases) {
    SCOPED_TRACE(c.setting);
    startIn(c.setting);
    // The box is built after startIn, so it is translated by whatever the started window installed
    // for the setting.
    QMessageBox box(QMessageBox::Question, "Ky_Tav", "?", QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QString::fromUtf8(c.yes));
    form->tools().closeAll();
  }
}

}  // namespace

namespace {

// Keeps only the entries that name a main menu item, a pop-up item or a speed button, read from
// the shipped file in the data folder.
std::vector<LocalisationEntry> menuKeys(const char* file) {
  std::vector<LocalisationEntry> keys;
  for (auto& e : readLocalisationFile(std::string(KY_DATA_DIR "/") + file))
    if (e.cls == "TMainMenu" || e.cls == "TPopupMenu1" || e.cls == "TSpeedButton") keys.push_back(e);
  return keys;
}

std::string withoutAccelerator(std::string text) {
  // Removes every '&', so "&Neu" and "Ne&u" compare equal.
  std::erase(text, '&');
  return text;
}

}  // namespace

// The language files point at entries by their menu and position: each key still finds an entry,
// and the German file's caption is the one the program shows without it.
TEST(LanguageFiles, EveryMenuKeyFindsTheEntryItNames) {
  for (const char* file : {"Ky_Tav_M.txt", "Ky_Tav_M_EN.txt"}) {
    const auto keys = menuKeys(file);
    // More than 60 keys in each file shows that the filter in menuKeys found the menu entries at
    // all.
    EXPECT_GT(keys.size(), 60u) << file;
    for (const LocalisationEntry& key : keys) {
      SCOPED_TRACE(std::string(file) + " " + key.cls + "." + key.component + "." +
                   std::to_string(key.index[0]));
      if (key.cls == "TSpeedButton") {
        // Speed buttons are not menu entries; for them it is enough that a button of that name
        // exists.
        const auto buttons = speedButtonTable();
        EXPECT_TRUE(std::any_of(buttons.begin(), buttons.end(),
                                [&](const SpeedButton& b) { return key.component == b.name; }));
        continue;
      }
      const MenuEntry* entry = menuEntryForKey(key);
      ASSERT_NE(entry, nullptr);
      // Only the German file is compared with the table captions; the English captions differ by
      // design.
      if (std::string(file) == "Ky_Tav_M.txt") {
        EXPECT_EQ(withoutAccelerator(entry->caption), withoutAccelerator(key.text));
      }
    }
  }
}

// The window's menus stand as the table says: walking the real menus by the keys' positions
// reaches the same objects.
TEST_F(TavForm, MenuKeysReachTheSameObjectsInTheWindow) {
  MainWindow& f = start();
  for (const MenuEntry& e : menuTable()) {
    // Separators carry no object to find; submenus are looked up as QMenu and every other entry as
    // QAction, by the table's name.
    if (e.kind == EntryKind::Separator) continue;
    EXPECT_TRUE(e.kind == EntryKind::Submenu ? f.findChild<QMenu*>(e.name) != nullptr
                                             : f.findChild<QAction*>(e.name) != nullptr)
        << e.name;
  }
  for (const LocalisationEntry& key : menuKeys("Ky_Tav_M_EN.txt")) {
    if (key.cls == "TSpeedButton") continue;
    SCOPED_TRACE(key.component + "." + std::to_string(key.index[0]));
    // The key's class and component pick the list its index counts in: the pop-up's actions, the
    // menu bar's for MainMenu1, or the actions of the named submenu.
    QList<QAction*> actions = key.cls == "TPopupMenu1" ? f.findChild<QMenu*>("PopupMenu1")->actions()
                              : key.component == "MainMenu1"
                                  ? f.menuBar()->actions()
                                  : f.findChild<QMenu*>(key.component.c_str())->actions();
    // An index beyond the list would make the comparison below read out of range, so the test
    // stops there.
    ASSERT_LT(key.index[0], actions.size());
    const MenuEntry* entry = menuEntryForKey(key);
    ASSERT_NE(entry, nullptr);
    // A submenu sits in its parent list as its menuAction(), so that is what the position must
    // hold.
    QAction* named = entry->kind == EntryKind::Submenu ? f.findChild<QMenu*>(entry->name)->menuAction()
                                                       : f.findChild<QAction*>(entry->name);
    EXPECT_EQ(actions[key.index[0]], named);
  }
}
