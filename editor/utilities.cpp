// The Utility and Help menus, context help, the reference panels, printing, folding by hand and
// the keyword lists.
#include <Qsci/qsciprinter.h>
#include <unistd.h>
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QUrl>

#include <filesystem>

#include "common/paths.h"
#include "common/process.h"
#include "common/textfile.h"
#include "editor/core/picparameter.h"
#include "editor/kylexer.h"
#include "editor/mainwindow.h"
#include "editor/panels.h"
#include "editor/taveditor.h"

namespace ky::tav {

namespace {

// fromStdString reads the bytes as UTF-8.
QString q(const std::string& s) { return QString::fromStdString(s); }

const std::string kManual = "Ky_DOD16.pdf";
const std::string kDocList = "PIC_LIT.LST";
const std::string kDocFolder = "DOC/";
const std::string kHelpTopic = "Help_Topic";
// The anchor is this prefix plus the word in upper case, so "goto" opens "Marke_GOTO".
const std::string kTopicPrefix = "Marke_";

// Margins in inches: left, top, right, bottom.
constexpr double kMarginLeft = 1.0, kMarginRight = 0.5, kMarginTop = 0.75, kMarginBottom = 0.75;

// The page number stands centred below each page.
class TavPrinter : public QsciPrinter {
 public:
  using QsciPrinter::QsciPrinter;
  // QsciPrinter calls this for each page both when measuring (drawing false) and when drawing, so
  // the text area is shrunk in both cases to keep the page breaks the same.
  void formatPage(QPainter& painter, bool drawing, QRect& area, int pageNumber) override {
    // The footer is two text lines high, and the number is drawn at its bottom.
    const int footer = painter.fontMetrics().height() * 2;
    if (drawing) {
      QRect foot(area.left(), area.bottom() - footer + 1, area.width(), footer);
      painter.drawText(foot, Qt::AlignHCenter | Qt::AlignBottom, QString::number(pageNumber));
    }
    area.setBottom(area.bottom() - footer);
  }
};

}  // namespace

// ---------------------------------------------------------------- keyword lists

void MainWindow::loadKeywords() {
  // A fresh set object is built rather than changed in place, because every editor shares the old
  // one through a shared_ptr; a list that cannot be read leaves its set empty.
  auto sets = std::make_shared<KeywordSets>();
  if (auto list = readWordList(resolveFile(m_programFolder + kKeywordFile))) {
    sets->statements.insert(list->words.begin(), list->words.end());
    sets->statementColour = list->colour;
  }
  if (auto list = readWordList(resolveFile(m_programFolder + kDirectiveFile))) {
    sets->directives.insert(list->words.begin(), list->words.end());
    sets->directiveColour = list->colour;
  }
  m_keywords = sets;
  // Every tab gets the same object.
  for (auto& tab : m_tabs) tab.editor->setKeywordSets(sets);
}

// ---------------------------------------------------------------- utilities

void MainWindow::startUtility(const char* name) {
  // The current text is saved first, so the tool sees what the user sees.
  saveFile();
  const std::string path = resolveFile(m_programFolder + name);
  if (!fileExists(path)) {
    m_interaction->error(this, q(m_texts.missingFile(path)));
    return;
  }
  // Any language other than DE is passed as EN.
  std::vector<std::string> arguments = {"--lang", m_language == "DE" ? "DE" : "EN"};
  // The character designer hands its lines back through a file of ours, read when it ends.
  const bool inserts = std::string(name) == "VerEzov" && m_insertingPid == 0;
  std::string insertFile;
  if (inserts) {
    std::string pattern = (std::filesystem::temp_directory_path() / "ky-verezov-XXXXXX").string();
    // mkstemp replaces the Xs in place and creates the file; it is closed at once because the tool
    // writes it.
    int fd = ::mkstemp(pattern.data());
    if (fd >= 0) {
      ::close(fd);
      insertFile = pattern;
      arguments.insert(arguments.end(), {"--output", insertFile});
    }
  }
  Started started = m_tools.startUnattended(path, m_programFolder, arguments);
  if (!started.ok()) {
    // A failed start leaves no temporary file behind.
    if (!insertFile.empty()) std::filesystem::remove(insertFile);
    reportStartFailure(started.code);
    return;
  }
  if (!insertFile.empty()) {
    // The pid is recorded so insertUtilityOutput can wait for this run to end.
    m_insertingPid = started.pid;
    m_insertFile = insertFile;
  }
}

void MainWindow::insertUtilityOutput() {
  // Does nothing until the recorded process has ended; the pid is cleared first, so the output is
  // inserted only once.
  if (m_insertingPid == 0 || processRunning(m_insertingPid)) return;
  m_insertingPid = 0;
  auto bytes = readBytes(m_insertFile);
  std::filesystem::remove(m_insertFile);
  // The file is already removed, so empty or unreadable output is simply dropped.
  if (!bytes || bytes->empty()) return;
  // The designer writes CP1252 lines with CR LF; the tab keeps its own line ends.
  TavEditor* e = m_tabs[m_current].editor;
  QString text;
  // The line ends the text already has, else the editor's.
  QString eol = e->eolMode() == QsciScintilla::EolWindows ? "\r\n"
                : e->eolMode() == QsciScintilla::EolMac   ? "\r"
                                                          : "\n";
  const QString first = e->text(0);
  // The first line's own ending takes priority over the EOL mode; a one-line text without an
  // ending keeps the mode's choice.
  if (first.endsWith("\r\n")) eol = "\r\n";
  else if (first.endsWith('\n')) eol = "\n";
  else if (first.endsWith('\r')) eol = "\r";
  // Every line, including the last one, gets a line end, and the text goes in at the caret.
  for (const std::string& line : splitLines(*bytes)) text += q(cp1252ToUtf8(line)) + eol;
  e->insert(text);
}

void MainWindow::startDuraDidi() { startUtility("DuraDidi"); }
void MainWindow::startCharacterDesigner() { startUtility("VerEzov"); }
void MainWindow::startSegmentDesigner() { startUtility("Zar7Adoz"); }

void MainWindow::showLcdFont() {
  m_lcdPanel->move(40, 40);
  m_lcdPanel->show();
  m_lcdPanel->raise();
}

void MainWindow::showCharTable() {
  m_charTable->move(40, 40);
  m_charTable->show();
  m_charTable->raise();
}

// ---------------------------------------------------------------- help and documents

bool MainWindow::openDocument(const std::string& path, const QString& fragment) {
  QUrl url = QUrl::fromLocalFile(q(path));
  // The topic becomes the URL's fragment, as in "…html#Help_Topic".
  if (!fragment.isEmpty()) url.setFragment(fragment);
  return m_interaction->openUrl(url);
}

// The help file's name comes from the localisation file ("Ky_DOD16.hlp"); here it is an HTML
// page of the same base name.
std::string MainWindow::helpFilePath() const {
  std::string name = m_texts.helpFile();
  // Everything from the first dot on is cut, so a name with several dots loses all of them.
  if (size_t dot = name.find('.'); dot != std::string::npos) name.erase(dot);
  return resolveFile(m_programFolder + name + ".html");
}

// F1 comes while typing: without a help page or a browser it only leaves a note in the status
// bar, no box to click away.
void MainWindow::contextHelp(const std::string& word) {
  const std::string help = helpFilePath();
  const std::string topic = word.empty() ? kHelpTopic : kTopicPrefix + upper(word);
  // Panel 4 of the status bar gets the message and the path that was tried.
  if (!fileExists(help) || !openDocument(help, q(topic)))
    m_panels[4]->setText(q(m_texts.message(kMsgNoHelp) + " " + help));
}

void MainWindow::showHelp() {
  const std::string help = helpFilePath();
  if (!fileExists(help)) {
    m_interaction->error(this, q(m_texts.missingFile(help)));
    return;
  }
  openDocument(help, q(kHelpTopic));
}

void MainWindow::openManual() {
  std::string manual = resolveFile(m_programFolder + kManual);
  // Without the PDF the suite's own HTML page is the manual.
  if (!fileExists(manual)) manual = helpFilePath();
  if (!fileExists(manual) || !openDocument(manual))
    m_interaction->error(this, q(m_texts.message(kMsgNoPdf) + " : " + manual));
}

void MainWindow::showDataSheets() {
  m_docList->setTexts(m_texts);
  const std::string list = resolveFile(m_programFolder + kDocList);
  auto lines = readLines(list);
  if (!lines) {
    m_interaction->error(this, q(m_texts.missingFile(list)));
    return;
  }
  // Skipped lines are reported in the status bar, and the list is still shown.
  if (int skipped = m_docList->fill(*lines))
    m_panels[4]->setText(q(m_texts.message(kMsgSkippedLines) + " " + std::to_string(skipped)));
  m_docList->move(40, 40);
  m_docList->show();
  m_docList->raise();
}

void MainWindow::showAbout() {
  // The localisation file may replace both lines; the German texts are the defaults.
  m_interaction->information(this, "Ky_Tav",
                             q(m_texts.dialog("Info1", "Ky_Tav - Editor der Ky-Suite für PIC-BASIC") + "\n" +
                               m_texts.dialog("Info1", "Compiler Ky_DOD16, Programmiergerät Ky_RUR16")));
}

// ---------------------------------------------------------------- printing

void MainWindow::printFile() {
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(windowTitle());
  // Printing happens only when the user confirms the dialog.
  if (m_interaction->choosePrinter(this, printer)) printCurrent(printer);
}

bool MainWindow::printCurrent(QPrinter& printer) {
  // The dialog's choices are copied into a TavPrinter so that the page footer and the fixed
  // margins apply.
  TavPrinter tp(QPrinter::HighResolution);
  tp.setOutputFormat(printer.outputFormat());
  tp.setOutputFileName(printer.outputFileName());
  tp.setPrinterName(printer.printerName());
  tp.setPageLayout(printer.pageLayout());
  tp.setPageMargins(QMarginsF(kMarginLeft, kMarginTop, kMarginRight, kMarginBottom), QPageLayout::Inch);
  tp.setDocName(printer.docName());
  tp.setMagnification(-1);
  // Long lines wrap at words rather than being cut off at the right margin.
  tp.setWrapMode(QsciScintilla::WrapWord);
  TavEditor* e = m_tabs[m_current].editor;
  // -1 for both ends prints the whole text.
  int from = -1, to = -1;
  if (printer.printRange() == QPrinter::Selection && e->hasSelectedText()) {
    int c1 = 0, c2 = 0;
    // Only the line numbers are used, so a partial selection prints whole lines.
    e->getSelection(&from, &c1, &to, &c2);
  } else if (printer.printRange() == QPrinter::PageRange) {
    tp.setFromTo(printer.fromPage(), printer.toPage());
  }
  const int pages = tp.printRange(e, from, to);
  // No pages printed is reported as an error naming the output file, which is empty when printing
  // to a device.
  if (pages <= 0) {
    m_interaction->error(this,
                         q(m_texts.message(kMsgCannotSave) + " " + printer.outputFileName().toStdString()));
    return false;
  }
  return true;
}

void MainWindow::setUpPrinter() {
  QPrinter printer(QPrinter::HighResolution);
  m_interaction->pageSetup(this, printer);
}

// ---------------------------------------------------------------- folding and pop-up

void MainWindow::foldRegion() {
  TavEditor* e = m_tabs[m_current].editor;
  int l1 = 0, c1 = 0, l2 = 0, c2 = 0;
  e->getSelection(&l1, &c1, &l2, &c2);
  // Without a selection the caret line is used for both ends, which addRegion refuses as a single
  // paragraph.
  if (l1 < 0) e->getCursorPosition(&l1, &c1), l2 = l1;
  // Folding by hand counts as a change to the tab.
  if (e->addRegion(l1, l2)) e->setModified(true);
}

void MainWindow::unfoldRegion() {
  TavEditor* e = m_tabs[m_current].editor;
  int l1 = 0, c1 = 0, l2 = 0, c2 = 0;
  e->getSelection(&l1, &c1, &l2, &c2);
  // Removes the innermost region at the selection's first line or at the caret line.
  if (l1 < 0) e->getCursorPosition(&l1, &c1);
  e->removeRegionAt(l1);
}

// The PIC parameter dialog attaches to "PICParameter1": it is offered on the word DEVICE only.
void MainWindow::preparePopup() {
  TavEditor* e = m_tabs[m_current].editor;
  int line = 0, col = 0;
  e->getCursorPosition(&line, &col);
  // The dialog is also offered anywhere on a device line, not only on the word itself.
  const bool onDevice = upper(wordAtCaret(e)) == "DEVICE" || isDeviceLine(e->text(line).toStdString());
  // -1 means the dialog has no line to work on.
  m_deviceLine = onDevice ? line : -1;
  if (auto* a = findChild<QAction*>("PICParameter1")) a->setEnabled(onDevice);
}

}  // namespace ky::tav
