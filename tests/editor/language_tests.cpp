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
#include "editor/taveditor.h"
#include "formfixture.h"

using namespace ky::tav;
using kytest::readFile;
using kytest::TavForm;
using kytest::writeFile;

namespace {

using TextSet = std::set<QString>;

TextSet textsOf(const std::string& localisationFile) {
  TextSet texts;
  for (const auto& e : readLocalisationFile(localisationFile))
    texts.insert(QString::fromStdString(e.text).remove('&').trimmed());
  return texts;
}

// Everything a user reads on the widget and its children.
QStringList visibleTexts(QWidget* w) {
  QStringList out{w->windowTitle(), w->toolTip()};
  auto items = [&out](QTableWidget* t) {
    for (int c = 0; c < t->columnCount(); ++c)
      if (auto* h = t->horizontalHeaderItem(c)) out << h->text();
    for (int r = 0; r < t->rowCount(); ++r)
      for (int c = 0; c < t->columnCount(); ++c)
        if (auto* i = t->item(r, c)) out << i->text();
  };
  QList<QWidget*> widgets = w->findChildren<QWidget*>();
  widgets << w;
  for (QWidget* c : widgets) {
    out << c->toolTip();
    if (auto* l = qobject_cast<QLabel*>(c)) out << l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(c)) out << b->text();
    if (auto* g = qobject_cast<QGroupBox*>(c)) out << g->title();
    if (auto* p = qobject_cast<QPlainTextEdit*>(c)) out << p->toPlainText().split('\n');
    if (auto* box = qobject_cast<QComboBox*>(c))
      for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    if (auto* t = qobject_cast<QTableWidget*>(c)) items(t);
  }
  for (QAction* a : w->findChildren<QAction*>()) out << a->text() << a->toolTip();
  return out;
}

class Language : public TavForm {
 public:
  TextSet german, english;

  void SetUp() override {
    TavForm::SetUp();
    for (const char* f : {"Ky_Tav_M.txt", "Ky_Tav_M_EN.txt", "DEFAULT.EQU", "Ky_DOD16.PIC"})
      writeFile(prog / f, readFile(std::string(KY_DATA_DIR "/") + f));
    writeFile(prog / "PIC_LIT.LST", "16F84,16f84.pdf\r\n");
    german = textsOf(prog / "Ky_Tav_M.txt");
    english = textsOf(prog / "Ky_Tav_M_EN.txt");
  }

  TForm1& startIn(const char* language) {
    ky::IniFile ini(prog / "tav.ini");
    ini.writeString("LANGUAGE", "LANG", language);
    ini.save();
    return start();
  }

  // Texts of the other language that this one does not share ("OK", "Debugger"), looked for in
  // every part of a shown text: "Hex: 41 <=> Dez: 65", "Error (*.ERR *.err)".
  static QStringList foreign(const QStringList& shown, const TextSet& other, const TextSet& own) {
    static const QRegularExpression kParts(R"([:\n,;]|<=>|\s{2,})"), kPattern(R"(\([^)]*\))");
    QStringList hits;
    for (const QString& text : shown)
      for (QString part : QString(text).remove('&').split(kParts)) {
        part = part.remove(kPattern).trimmed();
        if (!part.isEmpty() && other.count(part) && !own.count(part)) hits << text + "  [" + part + "]";
      }
    return hits;
  }
};

// Each row opens one dialog or panel and returns what it shows.
struct DialogCase {
  const char* name;
  std::function<QStringList(Language&, TForm1&)> open;
};

// clang-format off
const DialogCase kDialogs[] = {
    {"find", [](Language&, TForm1& f) { f.Suchen1Click(); return visibleTexts(f.findDialog()); }},
    {"replace", [](Language&, TForm1& f) { f.Ersetzen1Click(); return visibleTexts(f.replaceDialog()); }},
    {"new project", [](Language& t, TForm1& f) {
       QStringList seen;
       t.ui->onDialog = [&seen](QDialog& d) { seen = visibleTexts(&d); };
       f.Neu1Click();
       return seen;
     }},
    {"error file", [](Language& t, TForm1& f) {
       writeFile(t.base() + ".ERR", "blink.bas (3): error 17\r\n");
       TCError d(f, t.base() + ".ERR", "Ky_DOD16");
       return visibleTexts(&d);
     }},
    {"character table", [](Language&, TForm1& f) {
       f.ZeichenTabelle1Click();
       auto* table = f.findChild<QTableWidget*>("Asciitable");
       table->setCurrentCell(5, 2);
       return visibleTexts(f.findChild<QWidget*>("Panel3"));
     }},
    {"LCD font", [](Language&, TForm1& f) {
       f.LCDfont5x101Click();
       return visibleTexts(f.findChild<QWidget*>("LCD10Panel"));
     }},
    {"data sheets", [](Language&, TForm1& f) {
       f.Dokumentation1Click();
       return visibleTexts(f.findChild<QWidget*>("Panel2"));
     }},
    {"PIC parameters", [](Language& t, TForm1& f) {
       TavEditor* e = f.editor(0);
       e->setText("define device 16F628, xt_osc\r\n");
       e->setCursorPosition(0, 9);
       auto* popup = f.findChild<QMenu*>("PopupMenu1");
       emit popup->aboutToShow();
       QStringList seen;
       t.ui->onDialog = [&seen](QDialog& d) { seen = visibleTexts(&d); };
       f.findChild<QAction*>("PICParameter1")->trigger();
       return seen;
     }},
    {"file dialogs", [](Language& t, TForm1& f) {
       f.Speichernunter1Click();
       f.Oeffnen2Click();
       f.Speichern_unterClick();
       return t.ui->fileDialogTexts;
     }},
    {"message boxes", [](Language& t, TForm1& f) {
       f.Info1Click();
       f.DuraDidi1Click();  // not in the program folder
       f.Suchen1Click();
       f.findDialog()->setFindText("nowhere");
       f.FindDialog1Find();
       f.editor(0)->setText("x");
       t.ui->answer = [](const QString&) { return false; };
       f.Schliessen1Click();
       return t.ui->infos + t.ui->errors + t.ui->questions;
     }},
    {"main window", [](Language&, TForm1& f) {
       QTest::qWait(300);  // the status bar's texts
       return visibleTexts(&f);
     }},
};
// clang-format on

TEST_F(Language, NoDialogShowsTextsOfTheOtherLanguage) {
  struct { const char* setting; const TextSet* own; const TextSet* other; } languages[] = {
      {"EN", &english, &german}, {"", &german, &english}};
  for (auto lang : languages) {
    for (const DialogCase& d : kDialogs) {
      SCOPED_TRACE(std::string(lang.setting) + " " + d.name);
      TForm1& f = startIn(lang.setting);
      const QStringList shown = d.open(*this, f);
      EXPECT_GE(shown.size(), 2);
      EXPECT_EQ(foreign(shown, *lang.other, *lang.own).join(" | ").toStdString(), "");
      form->tools().SchliesseProgramme();
    }
  }
}

// Every dialog text has its English entry, and the German file says what the program says.
TEST(LanguageFiles, EveryDialogTextInBothFiles) {
  const auto englishEntries = readLocalisationFile(std::string(KY_DATA_DIR) + "/Ky_Tav_M_EN.txt");
  EditorTexts german;
  german.apply(readLocalisationFile(std::string(KY_DATA_DIR) + "/Ky_Tav_M.txt"));
  for (const DialogDefaults& d : dialogDefaults())
    for (int n = 1; n <= static_cast<int>(d.texts.size()); ++n) {
      const std::string& text = d.texts[n - 1];
      EXPECT_EQ(german.dialog(d.dialog, text), text) << d.dialog;
      const bool translated = std::any_of(englishEntries.begin(), englishEntries.end(), [&](const auto& e) {
        return e.cls == "TDialog" && e.component == d.dialog && e.index == std::vector<int>{n};
      });
      EXPECT_TRUE(translated) << d.dialog << "." << n << ": " << text;
    }
}

// The German file is a full template for translators: with it or without it, the same texts.
TEST_F(Language, GermanFileSaysWhatTheProgramSays) {
  QStringList withFile, builtIn;
  for (QStringList* texts : {&withFile, &builtIn}) {
    if (texts == &builtIn) std::filesystem::remove(prog / "Ky_Tav_M.txt");
    TForm1& f = startIn("");
    *texts = visibleTexts(&f);
    form->tools().SchliesseProgramme();
  }
  EXPECT_EQ(withFile, builtIn);
}

// Qt's own buttons (Yes/No of the questions) follow the setting too.
TEST_F(Language, QtsButtonsFollowTheSetting) {
  const QString translations = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (!QFile::exists(translations + "/qtbase_de.qm")) GTEST_SKIP() << "no German Qt translation here";
  struct { const char* setting; const char* yes; } cases[] = {{"", "&Ja"}, {"EN", "&Yes"}};
  for (auto c : cases) {
    SCOPED_TRACE(c.setting);
    startIn(c.setting);
    QMessageBox box(QMessageBox::Question, "Ky_Tav", "?", QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QString::fromUtf8(c.yes));
    form->tools().SchliesseProgramme();
  }
}

}  // namespace
