// The two-key commands (Ctrl-K and Ctrl-Q prefixes) and the single Ctrl commands, on any text
// that offers the small TextBuffer interface; what lies beyond the text (saving, searching, undo)
// goes to the window through KeyCommandActions. Keys are upper-case letters and digits.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace ky::tav {

class TextBuffer {
 public:
  virtual ~TextBuffer() = default;
  virtual std::string_view bytes() const = 0;  // UTF-8; positions are byte offsets
  virtual std::string bytesOf(long start, long end) const = 0;
  virtual long caret() const = 0;
  virtual void caretLineColumn(int* line, int* column) const = 0;
  virtual void setCaretLineColumn(int line, int column) = 0;
  virtual void gotoPosition(long at) = 0;
  virtual void insertBytes(long at, const std::string& text) = 0;
  virtual void selectRange(long anchor, long caretPos) = 0;  // the caret ends at caretPos
  virtual void replaceSelection(const std::string& text) = 0;
  virtual void beginUndoStep() = 0;
  virtual void endUndoStep() = 0;
  virtual void deleteLine() = 0;          // the caret's line with its line end
  virtual void deleteForward() = 0;       // the selection, else the character at the caret
  virtual int bookmark(int n) const = 0;  // a line, negative when unset
  virtual void setBookmark(int n, int line) = 0;
};

struct KeyCommandActions {
  std::function<void()> saveFile, saveProject, searchNext, findWordAtCaret, undo;
  std::function<bool()> closeSearch;                         // false when no search was open
  std::function<void(const std::string& word)> replaceWord;  // the replace dialog on this word
  std::function<void(const char* prefix)> showPrefix;        // "CTRL-K", "CTRL-Q"
};

class KeyCommands {
 public:
  explicit KeyCommands(KeyCommandActions actions) : m_actions(std::move(actions)) {}

  // A prefix waits for its second key, which is then taken whatever it is.
  bool prefixPending() const { return m_prefix != Prefix::None; }
  void secondKey(TextBuffer& text, int key);
  // Ctrl + key without a prefix; true when the key was a command.
  bool ctrlKey(TextBuffer& text, int key);
  // Tab: blanks up to the next tab stop.
  void insertTabBlanks(TextBuffer& text);

  int blockStart() const { return m_blockStart; }
  int blockLength() const { return m_blockLength; }

 private:
  enum class Prefix { None, CtrlK, CtrlQ };
  void ctrlK(TextBuffer& text, int key);
  void ctrlQ(TextBuffer& text, int key);

  KeyCommandActions m_actions;
  Prefix m_prefix = Prefix::None;
  int m_blockStart = 0;
  int m_blockLength = 0;
};

// The word around the caret, as F1 and Ctrl-Q A take it.
std::string wordAtCaret(const TextBuffer& text);

}  // namespace ky::tav
