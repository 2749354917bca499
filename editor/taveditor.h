// One tab's editor: a QScintilla editor with line numbers, the ten numbered bookmarks in its
// margin and collapsible regions kept as fold levels. Files are CP1252 on disk, Unicode here.
#pragma once
#include <Qsci/qsciscintilla.h>

#include <array>
#include <string>
#include <vector>

#include "editor/core/collapse.h"
#include "editor/core/sidefiles.h"

namespace ky::tav {

class TavEditor : public QsciScintilla {
  Q_OBJECT
 public:
  explicit TavEditor(QWidget* parent = nullptr);

  bool loadFile(const std::string& path);
  // Writes CP1252 with CR LF line ends.
  bool saveFile(const std::string& path) const;
  void clearText();

  // Paragraphs as the text file has lines: a final line end starts no paragraph.
  int paragraphCount() const;

  int bookmark(int n) const;  // paragraph, kNoBookmark when unset
  void setBookmark(int n, int paragraph);
  void clearBookmarks();
  Bookmarks bookmarks() const;

  std::vector<Region> regions() const;
  void setRegions(const std::vector<Region>& regions);

  bool highlighting() const { return m_highlight; }
  void setHighlighting(bool on) { m_highlight = on; }

 private:
  void defineBookmarkMarkers();
  void resetFolding();

  std::array<int, kBookmarkCount> m_bookmarkHandles;
  bool m_highlight = false;
};

}  // namespace ky::tav
