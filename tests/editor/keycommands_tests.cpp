// The two-key commands on a plain text, without an editor widget.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "editor/core/keycommands.h"

namespace {

using namespace ky::tav;

// A text as the editing component keeps it: bytes, a caret, a selection anchor, bookmarks.
class PlainText : public TextBuffer {
 public:
  // The bytes of the text, with lines ending at each '\n'.
  std::string text;
  long caretAt = 0, anchor = 0;
  // One bookmark per number 0 to 9; -1 means not set.
  std::array<int, 10> marks{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  // Counts beginBeginUndoStep calls, so a test can check how many undo steps a command opened.
  int undoSteps = 0;

  std::string_view bytes() const override { return text; }
  std::string bytesOf(long start, long end) const override { return text.substr(start, end - start); }
  long caret() const override { return caretAt; }
  // Walks past one '\n' per line, so for "\r\n" text the '\r' stays at the end of the line before.
  long lineStart(int line) const {
    long at = 0;
    for (int l = 0; l < line; ++l) at = static_cast<long>(text.find('\n', at)) + 1;
    return at;
  }
  // The caret's line is the number of '\n' before it; its column is its byte distance from that
  // line's start.
  void caretLineColumn(int* line, int* column) const override {
    *line = static_cast<int>(std::count(text.begin(), text.begin() + caretAt, '\n'));
    *column = static_cast<int>(caretAt - lineStart(*line));
  }
  // Caret and anchor are set together, so any selection is dropped.
  void setCaretLineColumn(int line, int column) override { caretAt = anchor = lineStart(line) + column; }
  void gotoPosition(long at) override { caretAt = anchor = at; }
  // Only a caret or anchor strictly behind the insertion point moves; one standing at it stays
  // before the inserted bytes, which Ctrl-N relies on.
  void insertBytes(long at, const std::string& bytes) override {
    text.insert(static_cast<size_t>(at), bytes);
    if (caretAt > at) caretAt += static_cast<long>(bytes.size());
    if (anchor > at) anchor += static_cast<long>(bytes.size());
  }
  void selectRange(long a, long c) override {
    anchor = a;
    caretAt = c;
  }
  // Works for a selection in either direction; afterwards the caret stands right behind the new
  // bytes, with nothing selected.
  void replaceSelection(const std::string& bytes) override {
    const long from = std::min(anchor, caretAt), to = std::max(anchor, caretAt);
    text.replace(from, to - from, bytes);
    caretAt = anchor = from + static_cast<long>(bytes.size());
  }
  void beginUndoStep() override { ++undoSteps; }
  void endUndoStep() override {}
  // Removes the caret's line with its '\n'; on a last line without one it removes up to the end.
  void deleteLine() override {
    int line = 0, column = 0;
    caretLineColumn(&line, &column);
    const long from = lineStart(line);
    const size_t end = text.find('\n', from);
    text.erase(from, end == std::string::npos ? std::string::npos : end + 1 - from);
    caretAt = anchor = from;
  }
  // With nothing selected, the one byte after the caret is selected first and then removed.
  void deleteForward() override {
    if (anchor == caretAt) selectRange(caretAt, caretAt + 1);
    replaceSelection("");
  }
  int bookmark(int n) const override { return marks[n]; }
  void setBookmark(int n, int line) override { marks[n] = line; }
};

// The host side of the key commands: each action notes its name in calls, so a test can see which
// ones a key sequence reached.
struct Recorded {
  std::vector<std::string> calls;
  bool searchOpen = false;
  KeyCommandActions actions() {
    KeyCommandActions a;
    auto note = [this](const char* name) { return [this, name] { calls.push_back(name); }; };
    a.saveFile = note("saveFile");
    a.saveProject = note("saveProject");
    a.searchNext = note("searchNext");
    a.findWordAtCaret = note("findWordAtCaret");
    a.undo = note("undo");
    // Returns whether a search was open and closes it in the same step.
    a.closeSearch = [this] { return std::exchange(searchOpen, false); };
    a.replaceWord = [this](const std::string& w) { calls.push_back("replace " + w); };
    a.showPrefix = [this](const char* p) { calls.push_back(p); };
    return a;
  }
};

// "^K" is Ctrl+K; any other character is a key of its own.
void press(KeyCommands& keys, PlainText& text, const std::string& sequence) {
  // A tab inserts blanks, '^' makes the following character a Ctrl key, and any other character
  // reaches secondKey only while a prefix waits, so plain keys never type text.
  for (size_t i = 0; i < sequence.size(); ++i) {
    if (sequence[i] == '\t') keys.insertTabBlanks(text);
    else if (sequence[i] == '^') keys.ctrlKey(text, sequence[++i]);
    else if (keys.prefixPending()) keys.secondKey(text, sequence[i]);
  }
}

// Tab stops lie at columns 10, 20 and so on: from column 1 nine blanks reach column 10, and from
// column 10 ten blanks reach column 20.
TEST(KeyCommands, EditTheTextAsTheCommandsSay) {
  struct Case {
    const char* name;
    const char* before;
    long caret;
    const char* keys;
    const char* after;
    long caretAfter;
  } cases[] = {
      {"tab at column 1", "AB", 0, "\t", "         AB", 9},
      {"tab at column 10", "123456789X", 9, "\t", "123456789          X", 19},
      {"tab on a second line counts from its start", "ab\r\ncd", 5, "\t", "ab\r\nc        d", 13},
      {"prefix keys never enter the text", "abc", 3, "^KQ^QZ", "abc", 3},
      {"Ctrl-Y deletes the caret's line", "one\r\ntwo\r\nthree", 6, "^Y", "one\r\nthree", 5},
      {"Ctrl-N breaks the line and stays before it", "abcd", 2, "^N", "ab\r\ncd", 2},
      {"Ctrl-K Y without selection deletes the character", "abcd", 1, "^KY", "acd", 1},
      {"Ctrl-K T marks a word delimited by blanks, Ctrl-K Y deletes it", "x RB.0,1 y", 4, "^KT^KY", "x  y",
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorded host;
    KeyCommands keys(host.actions());
    PlainText text;
    text.text = c.before;
    text.caretAt = text.anchor = c.caret;
    press(keys, text, c.keys);
    EXPECT_EQ(text.text, c.after);
    EXPECT_EQ(text.caretAt, c.caretAfter);
    // Every sequence ends with its prefix used up.
    EXPECT_FALSE(keys.prefixPending());
  }
}

// Ctrl-K B at 5 and Ctrl-K K at 2 still mark "cde", positions 2 to 5, whichever end comes first.
TEST(KeyCommands, BlocksAreCopiedAndMovedInOneUndoStep) {
  Recorded host;
  KeyCommands keys(host.actions());
  PlainText text;
  text.text = "abcdefgh";
  text.caretAt = 5;
  press(keys, text, "^KB");
  text.caretAt = 2;
  press(keys, text, "^KK");  // marked from its end: still "cde"
  EXPECT_EQ(keys.blockStart(), 2);
  EXPECT_EQ(keys.blockLength(), 3);
  text.caretAt = text.anchor = 8;
  press(keys, text, "^KC");
  EXPECT_EQ(text.text, "abcdefghcde");
  text.caretAt = text.anchor = 3;
  press(keys, text, "^KV");  // into the block itself: nothing moves
  EXPECT_EQ(text.text, "abcdefghcde");
  text.caretAt = text.anchor = 7;
  // Taking "cde" out of "abcdefghcde" moves the caret from 7 to 4; inserting it there gives
  // "abfgcdehcde".
  press(keys, text, "^KV");  // to the caret behind it: it ends where the caret stood
  EXPECT_EQ(text.text, "abfgcdehcde");
  // One undo step is counted across the copy, the refused move and the move.
  EXPECT_EQ(text.undoSteps, 1);
  // After a move the block is gone.
  EXPECT_EQ(keys.blockLength(), 0);
}

TEST(KeyCommands, BookmarksByNumber) {
  Recorded host;
  KeyCommands keys(host.actions());
  PlainText text;
  for (int i = 0; i < 30; ++i) text.text += "LET A = " + std::to_string(i) + "\r\n";
  text.setCaretLineColumn(17, 3);
  press(keys, text, "^K4");
  EXPECT_EQ(text.marks[4], 17);
  text.setCaretLineColumn(2, 5);
  press(keys, text, "^Q4");
  int line = 0, column = 0;
  text.caretLineColumn(&line, &column);
  EXPECT_EQ(line, 17);
  EXPECT_EQ(column, 0);
  // Bookmark 7 still holds -1, so the jump is not made.
  press(keys, text, "^Q7");  // unset: the caret stays
  text.caretLineColumn(&line, &column);
  EXPECT_EQ(line, 17);
}

TEST(KeyCommands, WindowCommandsGoToTheWindow) {
  Recorded host;
  KeyCommands keys(host.actions());
  PlainText text;
  text.text = "HIGH RB.0";
  text.caretAt = 1;
  // Ctrl-U counts as a command only while a search is open, and then closes it.
  EXPECT_FALSE(keys.ctrlKey(text, 'U'));  // no search open: the key is not a command
  host.searchOpen = true;
  EXPECT_TRUE(keys.ctrlKey(text, 'U'));
  press(keys, text, "^S^KS^L^QA^QF^QL");
  EXPECT_FALSE(keys.ctrlKey(text, 'Z'));
  // A Ctrl-K or Ctrl-Q prefix is announced by name, and Ctrl-Q A hands the word under the caret,
  // "HIGH", to replaceWord.
  EXPECT_EQ(host.calls,
            (std::vector<std::string>{"saveFile", "CTRL-K", "saveProject", "searchNext", "CTRL-Q",
                                      "replace HIGH", "CTRL-Q", "findWordAtCaret", "CTRL-Q", "undo"}));
}

}  // namespace
