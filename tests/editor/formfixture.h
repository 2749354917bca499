// What the window tests share: a scripted interaction that answers every question and dialog,
// and a fixture with a temporary program folder of stand-in tools and a project beside it.
#pragma once
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QPrinter>
#include <QUrl>
#include <QtTest/QTest>

#include <deque>
#include <functional>
#include <memory>

#include "common/textfile.h"
#include "editor/mainwindow.h"
#include "fakechain.h"
#include "testdir.h"

namespace kytest {

using namespace ky::tav;

struct ScriptedInteraction : Interaction {
  QStringList questions, errors, infos, dialogs;
  std::function<bool(const QString&)> answer = [](const QString&) { return true; };
  std::deque<QString> openNames, saveNames;
  std::function<void(QDialog&)> onDialog;
  int beeps = 0;

  bool askYesNo(QWidget*, const QString& text) override {
    questions << text;
    return answer(text);
  }
  bool error(QWidget*, const QString& text) override {
    errors << text;
    return true;
  }
  QStringList infoTitles;  // the window's title while each information box shows
  void information(QWidget* parent, const QString&, const QString& text) override {
    infos << text;
    infoTitles << (parent ? parent->window()->windowTitle() : QString());
  }
  static QString next(std::deque<QString>& names) {
    if (names.empty()) return {};
    QString n = names.front();
    names.pop_front();
    return n;
  }
  QStringList fileDialogTexts;  // title and filter of every file dialog asked for
  QString openFileName(QWidget*, const QString& title, const QString&, const QString&,
                       const QString& filter) override {
    fileDialogTexts << title << filter;
    return next(openNames);
  }
  QString saveFileName(QWidget*, const QString& title, const QString&, const QString&,
                       const QString& filter) override {
    fileDialogTexts << title << filter;
    return next(saveNames);
  }
  std::optional<QFont> chooseFont(QWidget*, const QFont&) override { return QFont("DejaVu Sans Mono", 13); }
  int exec(QDialog& dialog) override {
    dialogs << dialog.objectName();
    if (onDialog) onDialog(dialog);
    return dialog.result();
  }
  void beep() override { ++beeps; }
  // Documents are not opened: the URL is noted, and `openWorks` says what the desktop answers.
  QList<QUrl> opened;
  bool openWorks = true;
  bool openUrl(const QUrl& url) override {
    opened << url;
    return openWorks;
  }
  // The print dialog's answer: print to this PDF file, or cancel when it is empty.
  QString pdfFile;
  bool choosePrinter(QWidget*, QPrinter& printer) override {
    if (pdfFile.isEmpty()) return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfFile);
    return true;
  }
  void pageSetup(QWidget*, QPrinter&) override { dialogs << "PageSetup"; }
};

inline std::string numberedLines(int count, const std::string& prefix) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += prefix + std::to_string(i) + "\r\n";
  return text;
}

class TavForm : public ::testing::Test {
 public:
  TempDir prog{"kytavprog"};
  TempDir projDir{"kytav proj.v2"};  // a blank and a dot in the project's folder name
  std::string proj = projDir.folder();
  ScriptedInteraction* ui = nullptr;
  std::unique_ptr<MainWindow> form;

  void SetUp() override {
    for (const char* tool :
         {"Ky_DOD16", "Ve_DIVI0", "Za_ZUZ16", "Ky_RUR16", "Di_REZOR", "Du_RAZ16", "Zu_DADU", "pk2cmd"})
      kytest::writeScript(prog / tool, kToolScript);
    writeFile(proj + "blink.bas", numberedLines(20, "LET A = "));
    writeFile(proj + "lib.bas", numberedLines(5, "REM lib "));
    writeFile(proj + "blink.src", "DEVICE    16F84,WDT_ON\r\n" + numberedLines(8, "  nop ; "));
    writeProject({proj + "blink.bas", proj + "lib.bas", proj + "blink.src"});
  }

  void TearDown() override {
    if (form) form->tools().closeAll();
  }

  void writeProject(const std::vector<std::string>& files, const std::string& name = "blink") {
    std::vector<std::string> lines = files;
    ky::writeLines(proj + name + ".PCL", lines);
    ky::writeLines(prog / "LastProj.pcl", {proj + name});
  }

  MainWindow& start() {
    auto scripted = std::make_unique<ScriptedInteraction>();
    ui = scripted.get();
    form = std::make_unique<MainWindow>(prog.folder(), std::move(scripted));
    form->startUp();
    return *form;
  }

  // Started on a file named as on the command line, instead of the last project.
  MainWindow& startOn(const std::string& file) {
    auto scripted = std::make_unique<ScriptedInteraction>();
    ui = scripted.get();
    form = std::make_unique<MainWindow>(prog.folder(), std::move(scripted));
    form->openOnStart(file);
    form->startUp();
    return *form;
  }

  // The form stays until the next start(), so that its answers can still be looked at.
  void closeForm() { form->close(); }

  std::vector<std::string> calls() const {
    return ky::readLines(prog / "calls.log").value_or(std::vector<std::string>{});
  }
  std::string call(const std::string& tool, const std::vector<std::string>& args) const {
    std::string line = tool + "|" + prog.path.string();
    for (const auto& a : args) line += "|" + a;
    return line;
  }
  std::string base() const { return proj + "blink"; }

  QAction* act(const char* name) { return form->findChild<QAction*>(name); }

  // Waits, handling events, until `done` holds or five seconds have passed.
  static bool waitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 5000); }
};

}  // namespace kytest
