#include "editor/taveditor.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "common/textfile.h"

namespace ky::tav {

namespace {

constexpr int kNumberMargin = 0;
constexpr int kBookmarkMargin = 1;
constexpr int kFoldMargin = 2;
constexpr int kBookmarkMask = (1 << kBookmarkCount) - 1;

// A bookmark shows its number in the margin, as the user sets and jumps by number.
QImage bookmarkImage(int n) {
  QImage img(14, 14, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(0, 90, 200));
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(QRectF(0.5, 0.5, 13, 13), 3, 3);
  p.setPen(Qt::white);
  QFont f = p.font();
  f.setPixelSize(11);
  f.setBold(true);
  p.setFont(f);
  p.drawText(img.rect(), Qt::AlignCenter, QString::number(n));
  return img;
}

}  // namespace

TavEditor::TavEditor(QWidget* parent) : QsciScintilla(parent) {
  m_bookmarkHandles.fill(-1);
  setUtf8(true);
  setEolMode(EolWindows);
  setMarginType(kNumberMargin, NumberMargin);
  setMarginLineNumbers(kNumberMargin, true);
  setMarginWidth(kNumberMargin, "00000");
  setMarginType(kBookmarkMargin, SymbolMargin);
  setMarginWidth(kBookmarkMargin, 16);
  setMarginMarkerMask(kBookmarkMargin, kBookmarkMask);
  setMarginSensitivity(kBookmarkMargin, false);
  defineBookmarkMarkers();
  setFolding(BoxedTreeFoldStyle, kFoldMargin);
  setCaretWidth(2);
  setCaretLineVisible(true);
  setCaretLineBackgroundColor(QColor(240, 244, 255));
  setMarginsBackgroundColor(QColor(236, 236, 236));
  setMarginsForegroundColor(QColor(110, 110, 110));
  setEdgeMode(EdgeNone);
  // The horizontal scroll bar only when a line is wider than the window.
  SendScintilla(SCI_SETSCROLLWIDTH, 1);
  SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1);
}

void TavEditor::defineBookmarkMarkers() {
  for (int n = 0; n < kBookmarkCount; ++n) markerDefine(bookmarkImage(n), n);
}

bool TavEditor::loadFile(const std::string& path) {
  auto bytes = readBytes(path);
  if (!bytes) return false;
  clearBookmarks();
  setText(QString::fromStdString(cp1252ToUtf8(*bytes)));
  resetFolding();
  setModified(false);
  return true;
}

bool TavEditor::saveFile(const std::string& path) const {
  return writeLines(path, splitLines(utf8ToCp1252(text().toStdString())));
}

void TavEditor::clearText() {
  clearBookmarks();
  clear();
  resetFolding();
  setModified(false);
}

int TavEditor::paragraphCount() const {
  int n = lines();
  if (n > 0 && lineLength(n - 1) <= 0) --n;
  return n;
}

int TavEditor::bookmark(int n) const {
  if (n < 0 || n >= kBookmarkCount || m_bookmarkHandles[n] < 0) return kNoBookmark;
  return markerLine(m_bookmarkHandles[n]);
}

void TavEditor::setBookmark(int n, int paragraph) {
  if (n < 0 || n >= kBookmarkCount) return;
  if (m_bookmarkHandles[n] >= 0) markerDeleteHandle(m_bookmarkHandles[n]);
  m_bookmarkHandles[n] = -1;
  if (paragraph >= 0 && paragraph < lines()) m_bookmarkHandles[n] = markerAdd(paragraph, n);
}

void TavEditor::clearBookmarks() {
  for (int n = 0; n < kBookmarkCount; ++n) markerDeleteAll(n);
  m_bookmarkHandles.fill(-1);
}

Bookmarks TavEditor::bookmarks() const {
  Bookmarks b;
  for (int n = 0; n < kBookmarkCount; ++n) b[n] = bookmark(n);
  return b;
}

std::vector<Region> TavEditor::regions() const {
  auto* self = const_cast<TavEditor*>(this);
  const int count = paragraphCount();
  std::vector<FoldLevel> levels(count);
  std::vector<bool> collapsed(count);
  for (int p = 0; p < count; ++p) {
    long level = self->SendScintilla(SCI_GETFOLDLEVEL, p);
    levels[p].depth = static_cast<int>((level & SC_FOLDLEVELNUMBERMASK) - SC_FOLDLEVELBASE);
    levels[p].header = (level & SC_FOLDLEVELHEADERFLAG) != 0;
    collapsed[p] = levels[p].header && !self->SendScintilla(SCI_GETFOLDEXPANDED, p);
  }
  return regionsFromFoldLevels(levels, collapsed);
}

void TavEditor::setRegions(const std::vector<Region>& regions) {
  resetFolding();
  const int count = lines();
  auto levels = foldLevelsFor(regions, count);
  for (int p = 0; p < count; ++p) {
    long level = SC_FOLDLEVELBASE + levels[p].depth;
    if (levels[p].header) level |= SC_FOLDLEVELHEADERFLAG;
    SendScintilla(SCI_SETFOLDLEVEL, p, level);
  }
  // Inner regions first, so that an outer one folds over them with their own state kept.
  for (auto it = regions.rbegin(); it != regions.rend(); ++it)
    if (it->collapsed && it->start < count && levels[it->start].header)
      SendScintilla(SCI_FOLDLINE, it->start, SC_FOLDACTION_CONTRACT);
}

void TavEditor::resetFolding() {
  const int count = lines();
  for (int p = 0; p < count; ++p) {
    SendScintilla(SCI_SETFOLDLEVEL, p, SC_FOLDLEVELBASE);
    SendScintilla(SCI_SETFOLDEXPANDED, p, 1);
  }
  if (count > 0) SendScintilla(SCI_SHOWLINES, 0, count - 1);
}

}  // namespace ky::tav
