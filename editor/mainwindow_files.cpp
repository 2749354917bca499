// The main window's tabs, files and projects: opening, saving, the questions before a change is lost.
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

// newFile gives this name only to tab 0; the other tabs go back to the empty-tab name.
const std::string kDefaultMainFile = "NoName.bas";

// Both spellings of the extension are listed so that either one shows on case-sensitive file
// systems.
QString projectFilter(const EditorTexts& texts) {
  return saveDialogText(texts, "Projekte") + " (*.PCL *.pcl)";
}
// Filters are joined with ";;" as Qt file dialogs expect. Each label comes from the dialog texts,
// so it follows the chosen language.
QString fileFilter(const EditorTexts& texts) {
  return "BASIC (*.BAS *.bas);;" + saveDialogText(texts, "Assembler Source") + " (*.SRC *.src);;" +
         saveDialogText(texts, "List") + " (*.LST *.lst);;" + saveDialogText(texts, "Error") +
         " (*.ERR *.err);; " + saveDialogText(texts, "alle Dateien") + " (*)";
}

// Only the part after the last slash or backslash is shown, so "C:\proj\main.bas" appears as
// "main.bas". A name with no separator is shown whole, and an empty name shows kEmptyTab.
std::string tabCaption(const std::string& name) {
  if (name.empty()) return kEmptyTab;
  size_t sep = name.find_last_of("/\\");
  return sep == std::string::npos ? name : name.substr(sep + 1);
}

}  // namespace

// ---------------------------------------------------------------- tabs and files

std::string MainWindow::tabPath(int tab) const { return tabFilePath(m_projectFolder, m_tabs[tab].fileName); }

// The tooltip holds the path that tabPath builds from the project folder and the tab's name, and
// it stays blank for an empty tab. This has to run after any change to a tab's fileName.
void MainWindow::updateTabCaptions() {
  for (int t = 0; t < kTabCount; ++t) {
    m_tabBar->setTabText(t, q(tabCaption(m_tabs[t].fileName)));
    m_tabBar->setTabToolTip(t, isEmptyTabName(m_tabs[t].fileName) ? QString() : q(tabPath(t)));
  }
}

// m_current is set before showCharSet and updateWindowTitle because both read the current tab. The
// tab bar is left alone when it already shows the tab.
void MainWindow::showTab(int index) {
  if (index < 0 || index >= kTabCount) return;
  m_current = index;
  if (m_tabBar->currentIndex() != index) m_tabBar->setCurrentIndex(index);
  m_stack->setCurrentIndex(index);
  m_tabs[index].editor->setFocus();
  showCharSet();
  updateWindowTitle();
}

// An empty tab fails without a message. An unreadable file is reported only while it still exists;
// any other refusal is always reported.
bool MainWindow::loadTab(int tab) {
  if (isEmptyTabName(m_tabs[tab].fileName)) return false;
  SourceRead read;
  if (m_tabs[tab].editor->loadFile(tabPath(tab), &read)) return true;
  // A file that is simply gone leaves its tab empty, as before; one that is there but cannot be
  // held is worth a word.
  if (read.refusal != SourceRead::Refusal::Unreadable || fileExists(tabPath(tab)))
    m_interaction->error(this, openProblem(tabPath(tab), read));
  return false;
}

// The system's reason is the default. NotRegular and TooBig replace it, and TooBig adds the size
// against the limit, for example " (5000000 > " followed by kMaxEditorFileBytes and ")".
QString MainWindow::openProblem(const std::string& path, const SourceRead& read) const {
  std::string why = read.systemReason;
  if (read.refusal == SourceRead::Refusal::NotRegular) why = m_texts.message(kMsgNotRegular);
  if (read.refusal == SourceRead::Refusal::TooBig)
    why = m_texts.message(kMsgTooBig) + " (" + std::to_string(read.size) + " > " +
          std::to_string(kMaxEditorFileBytes) + ")";
  return q(m_texts.message(kMsgCannotOpen) + " " + path + "\n" + why);
}

// An empty reason leaves the message on one line.
QString MainWindow::saveProblem(const std::string& path, const std::string& reason) const {
  return q(m_texts.message(kMsgCannotSave) + " " + path + (reason.empty() ? "" : "\n" + reason));
}

// Both settings are applied on every call because the family may have just come from the project
// file or the font dialog. Every tab receives the same font.
void MainWindow::applyFont() {
  // "Courier New" is rare here: whatever stands in for it must still be fixed-pitch.
  m_font.setStyleHint(QFont::TypeWriter);
  m_font.setFixedPitch(true);
  for (auto& tab : m_tabs) tab.editor->setEditorFont(m_font);
}

// A collapse file that is missing or unreadable yields an empty buffer, which means no folds.
void MainWindow::readCollapseBuffer(int tab) {
  m_tabs[tab].collapse = readLines(collapseFileName(tabPath(tab))).value_or(std::vector<std::string>{});
}

// Only the fold regions change; the editor's text is untouched.
void MainWindow::applyFolds(int tab) { m_tabs[tab].editor->setRegions(decodeCollapse(m_tabs[tab].collapse)); }

// Each tab's buffer is refreshed from its live regions and paragraph count. Writing collapse files
// or asking about changes must come after this, or stale folds are kept.
void MainWindow::collectFolds() {
  for (auto& tab : m_tabs)
    tab.collapse = encodeCollapse(flagsFromRegions(tab.editor->regions(), tab.editor->paragraphCount()));
}

// An empty tab writes nothing and returns false. When the buffer decodes to no regions, the result
// is whatever removeFile returns.
bool MainWindow::writeCollapseFile(int tab) {
  if (isEmptyTabName(m_tabs[tab].fileName)) return false;
  const std::string path = collapseFileName(tabPath(tab));
  // Without a fold there is nothing to keep, and a file left from earlier folds would be stale.
  if (decodeCollapse(m_tabs[tab].collapse).empty()) return removeFile(path);
  std::string reason;
  if (writeLines(path, m_tabs[tab].collapse, &reason)) return true;
  m_interaction->error(this, saveProblem(path, reason));
  return false;
}

// File names and highlight flags are set before loadTabFiles reads them, and highlighting is
// switched on only for the value 1. The font family and size change only when the project file
// gives them.
void MainWindow::loadProject() {
  m_projectName = projectNameOf(m_projectName);
  // An unreadable project file starts an empty project of that name, coloured.
  ProjectLines p =
      readProjectFile(projectFilePath(m_projectFolder, m_projectName)).value_or(newProjectLines());
  for (int t = 0; t < kTabCount; ++t) {
    m_tabs[t].fileName = p.files[t];
    m_tabs[t].highlight = p.highlight[t];
    m_tabs[t].editor->setHighlighting(p.highlight[t] == 1);
  }
  if (p.fontName) m_font.setFamily(q(*p.fontName));
  if (p.fontSize) m_font.setPointSize(*p.fontSize);
  applyFont();
  loadTabFiles();
}

// Editors with unsaved text are skipped. A tab whose file fails to load becomes empty. After a
// successful load the folds are applied and only then is the modified flag cleared. Captions are
// refreshed once at the end.
void MainWindow::loadTabFiles() {
  for (int t = 0; t < kTabCount; ++t) {
    Tab& tab = m_tabs[t];
    // A text that could not be saved is newer than its file: it stays.
    if (isEmptyTabName(tab.fileName) || tab.editor->isModified()) continue;
    if (!loadTab(t)) {
      tab.fileName = kEmptyTab;
      continue;
    }
    readCollapseBuffer(t);
    applyFolds(t);
    tab.editor->setModified(false);
  }
  updateTabCaptions();
}

// File names, bookmarks and highlight flags are kept; each caller sets those itself.
void MainWindow::clearEditors() {
  for (auto& tab : m_tabs) {
    tab.editor->clearText();
    tab.collapse.clear();
  }
}

// A tab without a name first gets one from a dialog, and cancelling it returns false. Characters
// the current set cannot store stop the save before anything is written. Folds are encoded from
// the editor after the text is saved. A failed collapse write does not change the result, and the
// modified flag is cleared only on success.
bool MainWindow::saveTab(int tab) {
  if (isEmptyTabName(m_tabs[tab].fileName) && !chooseNameForTab(tab)) return false;
  const std::string path = tabPath(tab);
  const CharSet set = m_tabs[tab].editor->charSet();
  if (QString lost = m_tabs[tab].editor->unstorable(); !lost.isEmpty()) {
    m_interaction->error(this, charSetMessage(kMsgCharSetSave, set, lost) + "\n" + q(path));
    return false;
  }
  std::string reason;
  if (!m_tabs[tab].editor->saveFile(path, &reason)) {
    m_interaction->error(this, saveProblem(path, reason));
    return false;
  }
  m_tabs[tab].collapse =
      encodeCollapse(flagsFromRegions(m_tabs[tab].editor->regions(), m_tabs[tab].editor->paragraphCount()));
  writeCollapseFile(tab);
  m_tabs[tab].editor->setModified(false);
  return true;
}

// A text typed into an empty tab has no file yet: the user names one.
bool MainWindow::chooseNameForTab(int tab) {
  // The dialog opens in tab 0's folder whichever tab is being named. A file part without a dot
  // gets ".bas", so "prog" becomes "prog.bas", while dots in the folder part do not count.
  std::string folder = folderOf(tabPath(0));
  QString chosen = m_interaction->saveFileName(this, saveDialogText(m_texts, "Speichern unter"), q(folder),
                                               QString(), fileFilter(m_texts));
  if (chosen.isEmpty()) return false;
  std::string name = s(chosen);
  if (fileNamePart(name).find('.') == std::string::npos) name += ".bas";
  m_tabs[tab].fileName = name;
  updateTabCaptions();
  return true;
}

// Folds are collected before the questions. Every tab's name and modified flag go to the shared
// routine, which asks yes or no through the interaction object and saves through saveTab. Its
// result is returned, and the callers stop when it is false.
bool MainWindow::askToSaveChanges() {
  collectFolds();
  std::vector<TabChange> changes;
  for (const auto& tab : m_tabs) changes.push_back({tab.fileName, tab.editor->isModified()});
  return ky::tav::askToSaveChanges(
      changes, m_texts,
      [this](const std::string& question) { return m_interaction->askYesNo(this, q(question)); },
      [this](int tab) { return saveTab(tab); });
}

// An unmodified tab and a "no" answer both return true, so the text may be discarded. Only a "yes"
// answer makes the result depend on the save.
bool MainWindow::askToSaveTab(int tab) {
  if (!m_tabs[tab].editor->isModified()) return true;
  if (!m_interaction->askYesNo(this, q(m_texts.saveQuestion(m_tabs[tab].fileName)))) return true;
  return saveTab(tab);
}

// A point size that is not positive, such as -1 for a font sized in pixels, is stored as
// kDefaultFontSize.
void MainWindow::writeProjectLines(bool evenWhenPlain) {
  Project p;
  for (int t = 0; t < kTabCount; ++t) {
    p.files[t] = m_tabs[t].fileName;
    p.highlight[t] = m_tabs[t].highlight;
  }
  p.fontName = s(m_font.family());
  p.fontSize = m_font.pointSize() > 0 ? m_font.pointSize() : kDefaultFontSize;
  m_projectName = projectNameOf(m_projectName);
  const std::string path = projectFilePath(m_projectFolder, m_projectName);
  // A single file opened on its own leaves no project file beside it unless asked to.
  const bool plain =
      std::all_of(p.files.begin() + 1, p.files.end(), isEmptyTabName) &&
      std::all_of(p.highlight.begin(), p.highlight.end(), [](int h) { return h == kNewProjectHighlight; }) &&
      p.fontName == kDefaultFontName && p.fontSize == kDefaultFontSize;
  // A plain project, with only tab 0 used, default highlighting and the default font, is skipped
  // unless evenWhenPlain is set. A project file that already exists is always rewritten.
  if (plain && !evenWhenPlain && !fileExists(path)) return;
  std::string reason;
  if (!writeProjectFile(path, p, &reason)) m_interaction->error(this, saveProblem(path, reason));
}

// The menu's save writes the project file even when the project is plain.
void MainWindow::saveProject() { writeProject(true); }

// The project file is written first, then each modified tab is saved. A failed save is reported by
// saveTab but does not stop the rest. After that, every tab's folds are collected and written.
void MainWindow::writeProject(bool evenWhenPlain) {
  writeProjectLines(evenWhenPlain);
  for (int t = 0; t < kTabCount; ++t)
    if (m_tabs[t].editor->isModified()) saveTab(t);
  collectFolds();
  for (int t = 0; t < kTabCount; ++t) writeCollapseFile(t);
}

// Cancelling leaves the project unchanged. Otherwise both the name and the folder come from the
// chosen path.
void MainWindow::saveProjectAs() {
  QString chosen =
      m_interaction->saveFileName(this, saveDialogText(m_texts, "Projekt speichern unter"),
                                  q(m_projectFolder), q(m_projectName + ".PCL"), projectFilter(m_texts));
  if (chosen.isEmpty()) return;
  m_projectName = projectNameOf(s(chosen));
  m_projectFolder = folderOf(s(chosen));
  saveProject();
}

// Bookmarks belong to the sources: they are written before a project is left and read when
// another one is entered, so that no project's bookmarks are overwritten by another's.
void MainWindow::leaveProject() {
  // Bookmarks are taken from the editors first, so the files hold the current marks and not older
  // buffers.
  takeBookmarks();
  writeBookmarkFiles();
}

// m_picType is emptied so that readBookmarkFiles refills it from the new project's files.
void MainWindow::enterProject() {
  m_picType.clear();
  readBookmarkFiles();
  restoreBookmarks();
}

// The name is cut at its first dot, so "Motor.PCL" becomes "Motor". An empty or unchanged name, or
// a refusal at the save question, does nothing. The project folder stays. Tab 0 gets the project
// name with ".bas", and nothing is loaded or written here.
void MainWindow::newProject() {
  TNeuP dialog(this, m_texts, q(m_projectName));
  m_interaction->exec(dialog);
  std::string name = s(dialog.name());
  if (size_t dot = name.find('.'); dot != std::string::npos) name.erase(dot);
  if (name.empty() || name == m_projectName) return;
  if (!askToSaveChanges()) return;
  leaveProject();
  m_projectName = projectNameOf(name);
  clearEditors();
  m_panels[5]->setText(q(m_projectName));
  m_tabs[0].fileName = m_projectName + ".bas";
  for (int t = 1; t < kTabCount; ++t) m_tabs[t].fileName = kEmptyTab;
  for (auto& tab : m_tabs) {
    tab.highlight = kNewProjectHighlight;
    tab.editor->setHighlighting(tab.highlight == 1);
  }
  for (auto& tab : m_tabs) tab.bookmarks = emptyBookmarks();
  updateTabCaptions();
}

// Changes are offered for saving before the dialog appears. It opens in the project folder, or in
// the program folder when no project folder is set. The old project is left while the old paths
// still hold, and the new one is entered only after it has loaded.
void MainWindow::openProject() {
  if (!askToSaveChanges()) return;
  QString chosen = m_interaction->openFileName(this, q(m_texts.message(kMsgOpenProjectTitle)),
                                               q(m_projectFolder.empty() ? m_programFolder : m_projectFolder),
                                               "*.PCL", projectFilter(m_texts));
  if (chosen.isEmpty()) return;
  leaveProject();
  m_projectFolder = folderOf(s(chosen));
  m_projectName = projectNameOf(s(chosen));
  clearEditors();
  loadProject();
  enterProject();
  showTab(0);
}

// Nothing happens when the changes are refused or the window is already closing.
// m_askedBeforeClose is set before close() so the close does not ask again, and it is reset if the
// close is refused.
void MainWindow::closeProject() {
  if (!askToSaveChanges() || m_closing) return;
  if (m_interaction->askYesNo(this, q(m_texts.message(kMsgCloseEditor)))) {
    m_askedBeforeClose = true;  // the changes were just offered for saving
    if (!close()) m_askedBeforeClose = false;
    return;
  }
  if (m_interaction->askYesNo(this, q(m_texts.message(kMsgCreateProject)))) newProject();
  else openProject();
}

void MainWindow::newFile() {
  // Only the current tab is asked about.
  if (!askToSaveTab(m_current)) return;
  Tab& tab = m_tabs[m_current];
  tab.editor->clearText();
  tab.collapse.clear();
  tab.bookmarks = emptyBookmarks();
  // Tab 0 gets the default main file name; the other tabs become empty.
  tab.fileName = m_current == 0 ? kDefaultMainFile : kEmptyTab;
  updateTabCaptions();
}

void MainWindow::openFile() {
  Tab& tab = m_tabs[m_current];
  // The dialog starts in tab 0's folder with the current file preselected. The save question comes
  // only after a file is chosen, so cancelling the dialog costs nothing.
  QString chosen =
      m_interaction->openFileName(this, q(m_texts.message(kMsgOpenFileTitle)), q(folderOf(tabPath(0))),
                                  q(fileNamePart(tab.fileName)), fileFilter(m_texts));
  if (chosen.isEmpty() || !askToSaveTab(m_current)) return;
  SourceRead read;
  if (!tab.editor->loadFile(s(chosen), &read)) {
    m_interaction->error(this, openProblem(s(chosen), read));
    return;
  }
  // The tab stores the full chosen path.
  tab.fileName = s(chosen);
  updateTabCaptions();
  readCollapseBuffer(m_current);
  applyFolds(m_current);
  // The tab is left marked modified, so later save questions include it.
  tab.editor->setModified(true);
}

void MainWindow::saveFile() {
  // Folds are collected for every tab, not only the current one.
  collectFolds();
  // An empty tab that holds no text has nothing to save.
  if (isEmptyTabName(m_tabs[m_current].fileName) && !m_tabs[m_current].editor->isModified()) return;
  saveTab(m_current);
}

void MainWindow::saveFileAs() {
  Tab& tab = m_tabs[m_current];
  std::string name = fileNamePart(tab.fileName);
  size_t dot = name.find('.');
  // The filter follows the name from its first dot, so "main.bas" gives "*.bas" and "a.b.bas"
  // gives "*.b.bas". A name without a dot offers BAS and SRC files.
  QString filter = dot == std::string::npos ? QString("*.BAS *.SRC") : q("*." + name.substr(dot + 1));
  QString chosen = m_interaction->saveFileName(this, saveDialogText(m_texts, "Speichern unter"),
                                               q(folderOf(tabPath(m_current))), q(name), filter);
  if (!chosen.isEmpty()) {
    std::string path = s(chosen);
    // A chosen file part without a dot gets ".bas". The save then goes through saveFile.
    if (fileNamePart(path).find('.') == std::string::npos) path += ".bas";
    tab.fileName = path;
    saveFile();
  }
  // Captions are refreshed even when the dialog is cancelled.
  updateTabCaptions();
}

void MainWindow::reloadFile() {
  // Bookmarks are taken from every tab first because restoreBookmarks resets every editor.
  takeBookmarks();
  if (!loadTab(m_current)) return;
  m_tabs[m_current].editor->setModified(false);
  // The folds come from the buffer in memory; the collapse file is not read again.
  applyFolds(m_current);
  restoreBookmarks();
}

void MainWindow::chooseEditorFont() {
  // Cancelling the dialog keeps the current font.
  if (auto f = m_interaction->chooseFont(this, m_font)) {
    m_font = *f;
    applyFont();
  }
}

void MainWindow::toggleHighlight() {
  Tab& tab = m_tabs[m_current];
  const bool on = !tab.editor->highlighting();
  // The modified flag is restored afterwards, so switching the colours alone never counts as an
  // unsaved change. The tab stores 1 or 0 for the project file.
  const bool modified = tab.editor->isModified();
  tab.editor->setHighlighting(on);
  tab.editor->setModified(modified);
  tab.highlight = on ? 1 : 0;
}

void MainWindow::switchCharSet() {
  TavEditor* e = m_tabs[m_current].editor;
  const CharSet from = e->charSet();
  QString missing;
  // The set toggles between Ansi and Oem. On failure the message names the set being left and the
  // characters it could not convert.
  if (!e->switchCharSet(from == CharSet::Ansi ? CharSet::Oem : CharSet::Ansi, &missing))
    m_interaction->error(this, charSetMessage(kMsgCharSetSwitch, from, missing));
  // showCharSet runs in either case, so the menu check and the character table show the set the
  // editor actually uses.
  showCharSet();
}

void MainWindow::showCharSet() {
  const CharSet set = m_tabs[m_current].editor->charSet();
  // The action is found by the object name that the menu table gives it, and a checked action
  // means Oem. If no such action exists, the step is skipped.
  if (auto* a = findChild<QAction*>("ANSIASCII1")) a->setChecked(set == CharSet::Oem);
  m_charTable->setCharSet(set);
}

QString MainWindow::charSetMessage(int message, CharSet set, const QString& characters) const {
  return q(m_texts.message(message)) + " " + charSetName(set) + ": " + characters;
}

// Every tab's buffer is overwritten with its editor's current bookmarks.
void MainWindow::takeBookmarks() {
  for (auto& tab : m_tabs) tab.bookmarks = tab.editor->bookmarks();
}

// Each editor is cleared first. Then each slot from 0 to kBookmarkCount - 1 that does not hold
// kNoBookmark is set.
void MainWindow::restoreBookmarks() {
  for (auto& tab : m_tabs) {
    tab.editor->clearBookmarks();
    for (int n = 0; n < kBookmarkCount; ++n)
      if (tab.bookmarks[n] != kNoBookmark) tab.editor->setBookmark(n, tab.bookmarks[n]);
  }
}

// Every tab is reset first, so an empty tab carries no bookmarks. Because m_picType is filled only
// while it is empty, the first tab with a file name supplies it.
void MainWindow::readBookmarkFiles() {
  for (int t = 0; t < kTabCount; ++t) {
    Tab& tab = m_tabs[t];
    tab.bookmarks = emptyBookmarks();
    if (isEmptyTabName(tab.fileName)) continue;
    tab.bookmarks = readBookmarks(tabPath(t));
    if (m_picType.empty()) m_picType = readPicType(tabPath(t), kDefaultPicType);
  }
}

// Empty tabs are skipped. Each failure is reported on its own with the settings file path, and the
// reason is scoped to that one tab.
void MainWindow::writeBookmarkFiles() {
  for (int t = 0; t < kTabCount; ++t)
    if (std::string reason;
        !isEmptyTabName(m_tabs[t].fileName) && !writeBookmarks(tabPath(t), m_tabs[t].bookmarks, &reason))
      m_interaction->error(this, saveProblem(settingsFileName(tabPath(t)), reason));
}

}  // namespace ky::tav
