// The editor's WordStar-like key commands (Ctrl-K and Ctrl-Q prefixes, Ctrl-L/N/U/Y), tab stops,
// auto-completion, search and replace, and the edit commands of the menus.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>

#include "editor/core/editing.h"
#include "editor/core/keycommands.h"
#include "editor/findreplace.h"
#include "editor/mainwindow.h"
#include "editor/taveditor.h"

namespace ky::tav {

namespace {

// Keeps the completion list off the word being typed.
constexpr int kCompletionOffset = 50;  // px right of and below the caret

}  // namespace

// Adapts one TavEditor to the buffer interface the key-command core works on. It holds only a
// reference, so it must not outlive the editor; handleKey builds a new one for each key.
EditorBuffer::EditorBuffer(TavEditor& editor) : m_editor(editor) {}
std::string_view EditorBuffer::bytes() const { return m_editor.bytes(); }
std::string EditorBuffer::bytesOf(long start, long end) const { return m_editor.bytesOf(start, end); }
long EditorBuffer::caret() const { return m_editor.caret(); }
void EditorBuffer::caretLineColumn(int* line, int* column) const { m_editor.getCursorPosition(line, column); }
// Also scrolls the target line into view, so a jump by line and column is always visible.
void EditorBuffer::setCaretLineColumn(int line, int column) {
  m_editor.setCursorPosition(line, column);
  m_editor.ensureLineVisible(line);
}
void EditorBuffer::gotoPosition(long at) { m_editor.gotoPosition(at); }
void EditorBuffer::insertBytes(long at, const std::string& text) { m_editor.insertBytes(at, text); }
void EditorBuffer::selectRange(long anchor, long caretPos) { m_editor.selectRange(anchor, caretPos); }
void EditorBuffer::replaceSelection(const std::string& text) { m_editor.replaceSelectionBytes(text); }
void EditorBuffer::beginUndoStep() { m_editor.beginUndoAction(); }
void EditorBuffer::endUndoStep() { m_editor.endUndoAction(); }
// Raw Scintilla commands: SCI_LINEDELETE removes the caret's whole line, and SCI_CLEAR removes the
// selection or the character after the caret.
void EditorBuffer::deleteLine() { m_editor.SendScintilla(QsciScintillaBase::SCI_LINEDELETE); }
void EditorBuffer::deleteForward() { m_editor.SendScintilla(QsciScintillaBase::SCI_CLEAR); }
int EditorBuffer::bookmark(int n) const { return m_editor.bookmark(n); }
void EditorBuffer::setBookmark(int n, int line) { m_editor.setBookmark(n, line); }

// Bundles the window's callbacks for the key-command core, so that the core never sees MainWindow.
// Each lambda captures `this`, so the actions are valid only while this window lives.
KeyCommandActions MainWindow::keyCommandActions() {
  KeyCommandActions a;
  a.saveFile = [this] { saveFile(); };
  a.saveProject = [this] { saveProject(); };
  a.searchNext = [this] { searchNext(); };
  a.findWordAtCaret = [this] { findWordAtCaret(); };
  a.undo = [this] { undoEdit(); };
  // Returns whether a search dialog was open. Closing the dialogs also ends the search mode, so
  // searchNext does nothing until a dialog is shown again.
  a.closeSearch = [this] {
    if (!m_findDialog->isVisible() && !m_replaceDialog->isVisible()) return false;
    m_findDialog->hide();
    m_replaceDialog->hide();
    m_searchMode = SearchMode::None;
    return true;
  };
  a.replaceWord = [this](const std::string& word) {
    m_replaceDialog->setFindText(QString::fromStdString(word));
    showReplace();
  };
  // Status panel 5 shows the pending prefix until handleKey clears it on the next key.
  a.showPrefix = [this](const char* prefix) { m_panels[4]->setText(prefix); };
  return a;
}

// Sees every key before the editors do.
bool MainWindow::handleKey(TavEditor* e, QKeyEvent* key) {
  const int k = key->key();
  // A lone modifier press is passed on, so holding Ctrl neither clears the prefix panel nor uses
  // up a pending prefix.
  if (k == Qt::Key_Control || k == Qt::Key_Shift || k == Qt::Key_Alt || k == Qt::Key_Meta) return false;
  m_panels[4]->clear();
  EditorBuffer text(*e);
  // A pending prefix takes the next key, whatever it is (F9 and Tab included), and that key never
  // reaches the editor.
  if (m_keys.prefixPending()) {
    m_keys.secondKey(text, k);
    return true;
  }
  // With the completion list open, Return, Enter, Escape, Up and Down go to the list; any other
  // key falls through to the normal handling below.
  if (m_autoComplete->isVisible() && autoCompleteKey(e, key)) return true;
  // Ctrl together with Alt does not count as a control key, so such combinations are not taken as
  // key commands here.
  const bool ctrl =
      key->modifiers().testFlag(Qt::ControlModifier) && !key->modifiers().testFlag(Qt::AltModifier);
  if (k == Qt::Key_F9) {
    // Queued: the build runs its own event loop and must not start inside this key's delivery.
    QMetaObject::invokeMethod(this, ctrl ? &MainWindow::compileAndProgram : &MainWindow::compile,
                              Qt::QueuedConnection);
    return true;
  }
  // Letters and digits are their ASCII codes among Qt's keys.
  if (ctrl) return m_keys.ctrlKey(text, k);
  // Only a plain Tab fills blanks to the next tab stop; Shift+Tab and other modified tabs go to
  // the editor.
  if (k == Qt::Key_Tab && key->modifiers() == Qt::NoModifier) {
    m_keys.insertTabBlanks(text);
    return true;
  }
  if (k == Qt::Key_F1) {
    contextHelp(wordAtCaret(e));
    return true;
  }
  return false;
}

std::string MainWindow::wordAtCaret(TavEditor* e) const { return ky::tav::wordAtCaret(EditorBuffer(*e)); }

// ---------------------------------------------------------------- auto-completion

void MainWindow::showAutoComplete(TavEditor* e) {
  std::string_view text = e->bytes();
  // Completions are looked up only from two typed characters on: "PR" gets a list, while "P" gets
  // an empty one, which hides the list below.
  Range r = wordBefore(text, static_cast<size_t>(e->caret()));
  auto hits = r.length() > 1 ? completionsFor(text.substr(r.start, r.length()), autoCompleteSymbols())
                             : std::vector<std::string>{};
  m_autoComplete->clear();
  for (const auto& h : hits) m_autoComplete->addItem(QString::fromStdString(h));
  if (hits.empty()) {
    m_autoComplete->hide();
    return;
  }
  const long pos = e->caret();
  // Scintilla gives the caret's pixel position in the viewport. It is shifted 50 px right and down
  // and then mapped into the list's parent, where the list is moved.
  QPoint caretPoint(static_cast<int>(e->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, pos)),
                    static_cast<int>(e->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, pos)));
  QWidget* parent = m_autoComplete->parentWidget();
  QPoint at = e->viewport()->mapTo(parent, caretPoint + QPoint(kCompletionOffset, kCompletionOffset));
  m_autoComplete->move(at);
  // The list sorts its items (see createPanels), so row 0 is the lowest name in sort order.
  m_autoComplete->setCurrentRow(0);
  m_autoComplete->show();
  m_autoComplete->raise();
}

bool MainWindow::autoCompleteKey(TavEditor* e, QKeyEvent* key) {
  switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: takeCompletion(e); return true;
    case Qt::Key_Escape: m_autoComplete->hide(); return true;
    case Qt::Key_Up:
    case Qt::Key_Down: {
      const int step = key->key() == Qt::Key_Up ? -1 : 1;
      // Clamped, so Up on the first row and Down on the last stay put. The list is only shown with
      // at least one entry, so count() - 1 is never negative here.
      const int row = std::clamp(m_autoComplete->currentRow() + step, 0, m_autoComplete->count() - 1);
      m_autoComplete->setCurrentRow(row);
      return true;
    }
    default: return false;
  }
}

// The chosen name replaces the part of the word already typed.
void MainWindow::takeCompletion(TavEditor* e) {
  // The current item is read before hiding. The word is measured again from the current caret, so
  // everything typed of it so far is replaced.
  QListWidgetItem* item = m_autoComplete->currentItem();
  m_autoComplete->hide();
  if (!item) return;
  Range r = wordBefore(e->bytes(), static_cast<size_t>(e->caret()));
  e->selectRange(static_cast<long>(r.start), static_cast<long>(r.end));
  e->replaceSelectionBytes(item->text().toStdString());
}

// ---------------------------------------------------------------- search and replace

void MainWindow::showFind() {
  m_searchMode = SearchMode::Find;
  m_findDialog->show();
  m_findDialog->raise();
}

void MainWindow::showReplace() {
  // A newly shown replace dialog drops any earlier hit, so its first Replace searches before it
  // replaces.
  m_match = false;
  m_searchMode = SearchMode::Replace;
  m_replaceDialog->show();
  m_replaceDialog->raise();
}

void MainWindow::findWordAtCaret() {
  m_findDialog->setFindText(QString::fromStdString(wordAtCaret(m_tabs[m_current].editor)));
  showFind();
}

// From the end of the selection forward, without wrapping; true on a hit.
bool MainWindow::searchNext() {
  // The search text and case option come from whichever dialog the current mode names; with no
  // mode set, nothing is searched.
  TFindDialog* dialog = m_searchMode == SearchMode::Replace ? m_replaceDialog : m_findDialog;
  if (m_searchMode == SearchMode::None) return false;
  TavEditor* e = m_tabs[m_current].editor;
  const std::string needle = dialog->findText().toStdString();
  // Searching starts at the selection's end, and a hit selects the match. For example, a hit for
  // "FOR" at 10 selects 10..13, so the next call starts at 13.
  auto hit = findForward(e->bytes(), needle, static_cast<size_t>(e->selectionEnd()), dialog->matchCase());
  // A miss closes both dialogs and clears m_match; the search never wraps to the top.
  if (!hit) {
    m_findDialog->hide();
    m_replaceDialog->hide();
    m_match = false;
    m_interaction->information(this, "Ky_Tav", QString::fromStdString(m_texts.message(kMsgNotFound)));
    return false;
  }
  m_interaction->beep();
  e->selectRange(static_cast<long>(*hit), static_cast<long>(*hit + needle.size()));
  // Scrolls the match into view and gives focus back to the editor, so typing goes on at the
  // match.
  e->SendScintilla(QsciScintillaBase::SCI_SCROLLCARET);
  e->setFocus();
  m_match = true;
  return true;
}

void MainWindow::findNext() {
  // The mode follows the dialog that sent the signal, so Find Next in the replace dialog uses that
  // dialog's text and case option.
  m_searchMode = sender() == m_replaceDialog ? SearchMode::Replace : SearchMode::Find;
  searchNext();
}

// One replacement goes straight into the text. Replace all runs over the whole text, whatever
// the caret, says how many it replaced and leaves the replacement on the clipboard.
void MainWindow::replaceFound(bool all) {
  m_searchMode = SearchMode::Replace;
  TavEditor* e = m_tabs[m_current].editor;
  const std::string replacement = m_replaceDialog->replaceText().toStdString();
  if (!all) {
    // If Find Next has just selected a match, that match is replaced. Otherwise the code first
    // searches from the selection end and replaces what it finds, so each click without a pending
    // match finds and replaces the next occurrence.
    if (!m_match && !searchNext()) return;
    m_match = false;
    e->replaceSelectionBytes(replacement);
    return;
  }
  const std::string needle = m_replaceDialog->findText().toStdString();
  // An empty search text replaces nothing.
  if (needle.empty()) return;
  int count = 0;
  // One undo action spans all replacements, so a single undo restores the whole text.
  e->beginUndoAction();
  size_t from = 0;
  while (auto hit = findForward(e->bytes(), needle, from, m_replaceDialog->matchCase())) {
    e->selectRange(static_cast<long>(*hit), static_cast<long>(*hit + needle.size()));
    e->replaceSelectionBytes(replacement);
    // Searching resumes after the inserted text, so a replacement that contains the search text is
    // not matched again. For example, replacing "A" with "AA" at 5 resumes at 7.
    from = *hit + replacement.size();
    ++count;
  }
  e->endUndoAction();
  m_match = false;
  QApplication::clipboard()->setText(m_replaceDialog->replaceText());
  m_interaction->information(
      this, "Ky_Tav", QString::fromStdString(m_texts.message(kMsgReplaced)) + " " + QString::number(count));
}

// ---------------------------------------------------------------- edit commands

void MainWindow::enableUndo(bool undo, bool redo) {
  // Menu entries and speed buttons are looked up by object name, and a name that is not found is
  // skipped. Each name is tried both as an action and as a tool button.
  for (const char* n : {"Undo", "UndoButton"}) {
    if (auto* a = findChild<QAction*>(n)) a->setEnabled(undo);
    if (auto* b = findChild<QToolButton*>(n)) b->setEnabled(undo);
  }
  for (const char* n : {"Redo", "RedoButton"}) {
    if (auto* a = findChild<QAction*>(n)) a->setEnabled(redo);
    if (auto* b = findChild<QToolButton*>(n)) b->setEnabled(redo);
  }
}

void MainWindow::undoEdit() {
  // After an undo both Undo and Redo are enabled without asking the editor; the next refreshStatus
  // tick sets them from the editor's state.
  m_tabs[m_current].editor->undo();
  enableUndo(true, true);
}

void MainWindow::redoEdit() { m_tabs[m_current].editor->redo(); }
void MainWindow::copySelection() { m_tabs[m_current].editor->copy(); }
void MainWindow::cutSelection() { m_tabs[m_current].editor->cut(); }
void MainWindow::pasteClipboard() { m_tabs[m_current].editor->paste(); }
void MainWindow::selectAllText() { m_tabs[m_current].editor->selectAll(); }

}  // namespace ky::tav
