/*
 * Turns editor key presses into text edits on a TextBuffer, passing anything outside the text to
 * the window through the KeyCommandActions callbacks. ctrlKey handles single Ctrl commands; Ctrl-K
 * and Ctrl-Q only record a prefix. The window then routes the next key to secondKey, which clears
 * the prefix and dispatches to ctrlK or ctrlQ. The block that Ctrl-K B/K/T mark is kept as
 * m_blockStart and m_blockLength across calls, and Ctrl-K C and V act on it, so the marking
 * commands must come first.
 */
#include "editor/core/keycommands.h"

#include <algorithm>
#include <utility>

#include "editor/core/editing.h"

namespace ky::tav {

namespace {

// A key from '0' to '9' gives its digit, any other key gives -1, which callers treat as not a
// bookmark number.
int digitOf(int key) { return key >= '0' && key <= '9' ? key - '0' : -1; }

}  // namespace

// wordAt decides the word's bounds at the caret offset, and the bytes of that range are copied
// out.
std::string wordAtCaret(const TextBuffer& text) {
  std::string_view bytes = text.bytes();
  Range r = wordAt(bytes, static_cast<size_t>(text.caret()));
  return std::string(bytes.substr(r.start, r.length()));
}

void KeyCommands::secondKey(TextBuffer& text, int key) {
  // The prefix is cleared before dispatching, so any second key ends the prefix, even one that no
  // command uses.
  const Prefix prefix = std::exchange(m_prefix, Prefix::None);
  if (prefix == Prefix::CtrlK) ctrlK(text, key);
  else if (prefix == Prefix::CtrlQ) ctrlQ(text, key);
}

bool KeyCommands::ctrlKey(TextBuffer& text, int key) {
  switch (key) {
    case 'K':
      m_prefix = Prefix::CtrlK;
      m_actions.showPrefix("CTRL-K");
      return true;
    case 'Q':
      m_prefix = Prefix::CtrlQ;
      m_actions.showPrefix("CTRL-Q");
      return true;
    case 'L': m_actions.searchNext(); return true;
    case 'N': {
      // Inserts a line end after the caret and puts the caret back where it was, which opens a new
      // line below without moving the caret.
      const long at = text.caret();
      text.insertBytes(at, "\r\n");
      text.gotoPosition(at);
      return true;
    }
    // The key counts as a command only when closeSearch reports that a search was open, so the
    // caller can otherwise treat Ctrl-U as unhandled.
    case 'U': return m_actions.closeSearch();
    case 'Y': text.deleteLine(); return true;
    case 'S': m_actions.saveFile(); return true;
    default: return false;
  }
}

void KeyCommands::ctrlK(TextBuffer& text, int key) {
  // A digit stores the caret's line as bookmark n; the column is not used.
  if (int n = digitOf(key); n >= 0) {
    int line = 0, column = 0;
    text.caretLineColumn(&line, &column);
    text.setBookmark(n, line);
    return;
  }
  const long caret = text.caret();
  switch (key) {
    case 'B':
      m_blockStart = static_cast<int>(caret);
      // A zero length means C and V do nothing until K or T sets the block's length.
      m_blockLength = 0;
      break;
    case 'K': {
      // The block is the text between its start and the caret, whichever comes first.
      const long from = std::min<long>(caret, m_blockStart), to = std::max<long>(caret, m_blockStart);
      text.selectRange(m_blockStart, caret);
      m_blockStart = static_cast<int>(from);
      m_blockLength = static_cast<int>(to - from);
      break;
    }
    case 'C':
      if (m_blockLength != 0) {
        const std::string block = text.bytesOf(m_blockStart, m_blockStart + m_blockLength);
        text.insertBytes(caret, block);
        text.selectRange(caret, caret + static_cast<long>(block.size()));
      }
      break;
    case 'V':
      if (m_blockLength != 0) {
        // caretAfterCut gives where the block lands once it has been cut out of the text before
        // the caret.
        auto landing = caretAfterCut(m_blockStart, m_blockLength, caret);
        if (!landing) break;  // into itself: nothing moves
        const std::string block = text.bytesOf(m_blockStart, m_blockStart + m_blockLength);
        // The cut and the insert are grouped into one undo step, so a single undo restores the
        // block's old place. After the move the block is forgotten.
        text.beginUndoStep();
        text.selectRange(m_blockStart, m_blockStart + m_blockLength);
        text.replaceSelection("");
        text.insertBytes(static_cast<long>(*landing), block);
        text.selectRange(static_cast<long>(*landing), static_cast<long>(*landing + block.size()));
        text.endUndoStep();
        m_blockLength = 0;
      }
      break;
    case 'S': m_actions.saveProject(); break;
    case 'T': {
      // The word bounded by blanks around the caret is selected and becomes the block.
      Range r = blankDelimitedWordAt(text.bytes(), static_cast<size_t>(caret));
      text.selectRange(static_cast<long>(r.start), static_cast<long>(r.end));
      m_blockStart = static_cast<int>(r.start);
      m_blockLength = static_cast<int>(r.length());
      break;
    }
    case 'Y': text.deleteForward(); break;
    default: break;
  }
}

void KeyCommands::ctrlQ(TextBuffer& text, int key) {
  if (int n = digitOf(key); n >= 0) {
    const int line = text.bookmark(n);
    // A bookmark that was never set is negative, and the caret does not move.
    if (line >= 0) text.setCaretLineColumn(line, 0);
    return;
  }
  switch (key) {
    case 'A': m_actions.replaceWord(wordAtCaret(text)); break;
    case 'F': m_actions.findWordAtCaret(); break;
    case 'L': m_actions.undo(); break;
    default: break;
  }
}

void KeyCommands::insertTabBlanks(TextBuffer& text) {
  int line = 0, column = 0;
  text.caretLineColumn(&line, &column);
  // blanksToTabStop gives how many blanks reach the next tab stop from this column. The caret is
  // then set explicitly to the column just after them.
  const int n = blanksToTabStop(column);
  text.insertBytes(text.caret(), std::string(static_cast<size_t>(n), ' '));
  text.setCaretLineColumn(line, column + n);
}

}  // namespace ky::tav
