// One tab's editor: a QScintilla editor with line numbers, the ten numbered bookmarks in its
// margin and collapsible regions kept as fold levels. Files are bytes of the tab's character
// set (CP1252 unless switched to CP437) on disk, Unicode here.
#pragma once
#include <Qsci/qsciscintilla.h>

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor/charset.h"
#include "editor/core/collapse.h"
#include "editor/core/sidefiles.h"
#include "editor/core/sourcefile.h"
#include "editor/kylexer.h"

namespace ky::tav {

class TavEditor : public QsciScintilla {
  Q_OBJECT
 public:
  explicit TavEditor(QWidget* parent = nullptr);

  // The file's bytes, every one of them (a NUL shows as a symbol); a file the editor cannot hold
  // is refused and `read` (when given) says why. A text equal to the file's keeps its undo
  // history, bookmarks and folds.
  bool loadFile(const std::string& path, SourceRead* read = nullptr);
  // Writes the text in the tab's character set byte for byte, line ends as they are, whole or
  // not at all (`reason` then holds the system's reason); false, and nothing written, when the
  // set cannot hold every character (see unstorable()).
  bool saveFile(const std::string& path, std::string* reason = nullptr) const;
  // The whole text, NUL characters included.
  QString wholeText() const;
  // The characters of the text that the tab's character set cannot store.
  QString unstorable() const;

  CharSet charSet() const { return m_charSet; }
  // Reads the same bytes in the other set: text, bookmarks, folds, caret line and the modified
  // mark stay. Refused (false, the characters in `missing`) when the present set cannot store
  // every character of the text, as they would be lost.
  bool switchCharSet(CharSet to, QString* missing = nullptr);
  void clearText();

  // QScintilla can only clear its modified flag; the editor also sets it (a file opened into a
  // tab, a region folded), so the flag is kept here as well.
  bool isModified() const { return m_forcedModified || QsciScintilla::isModified(); }
  void setModified(bool modified);

  // Paragraphs as the text file has lines: a final line end starts no paragraph.
  int paragraphCount() const;

  int bookmark(int n) const;  // paragraph, kNoBookmark when unset
  void setBookmark(int n, int paragraph);
  void clearBookmarks();
  Bookmarks bookmarks() const;

  std::vector<Region> regions() const;
  void setRegions(const std::vector<Region>& regions);

  // Keyword colouring on or off; off shows the plain text in the editor font.
  bool highlighting() const { return m_highlight; }
  void setHighlighting(bool on);
  void setKeywordSets(std::shared_ptr<const KeywordSets> words);
  void setEditorFont(const QFont& font);
  KyLexer* kyLexer() const { return m_lexer; }

  // Byte positions as the text is held (UTF-8).
  long caret() const;
  long selectionStart() const;
  long selectionEnd() const;
  void selectRange(long anchor, long caretPos);
  void gotoPosition(long pos);
  std::string_view bytes() const;
  std::string bytesOf(long start, long end) const;
  void insertBytes(long pos, const std::string& text);
  void replaceSelectionBytes(const std::string& text);

  // Folding by hand: a region over paragraphs [first, last]. Refused (false) for a single
  // paragraph, inside two regions already, or crossing the edge of another region.
  bool addRegion(int first, int last);
  // Removes the innermost region that holds the paragraph; false when none does.
  bool removeRegionAt(int paragraph);

 private:
  void defineBookmarkMarkers();
  // Replaces the text and the undo history; unlike setText, a NUL does not end the text.
  void setWholeText(const QString& text);
  void resetFolding();

  std::array<int, kBookmarkCount> m_bookmarkHandles;
  bool m_highlight = false;
  bool m_forcedModified = false;
  CharSet m_charSet = CharSet::Ansi;
  KyLexer* m_lexer = nullptr;
  QFont m_font;
};

}  // namespace ky::tav
