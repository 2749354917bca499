/*
 * Loads and saves a tab's source bytes through the tab's character set, while the QScintilla
 * widget holds the text as UTF-8. loadFile and switchCharSet both put new text in through
 * setWholeText, which replaces the whole buffer and empties the undo history. switchCharSet first
 * saves the bookmarks, folds, caret and scroll position, and restores them afterwards. Bookmarks
 * are kept as marker handles, so they move with edits. Regions are read from and written back as
 * Scintilla fold levels: addRegion and removeRegionAt rebuild the full list and hand it to
 * setRegions. The modified state is QScintilla's flag combined with m_forcedModified.
 */
#include "editor/taveditor.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>

#include "common/textfile.h"

namespace ky::tav {

namespace {

constexpr int kNumberMargin = 0;
constexpr int kBookmarkMargin = 1;
constexpr int kFoldMargin = 2;
// One bit per marker number from 0 to kBookmarkCount - 1, the numbers defineBookmarkMarkers
// defines, so the bookmark margin shows only bookmarks; a count of 10 would give 1023.
constexpr int kBookmarkMask = (1 << kBookmarkCount) - 1;

// A bookmark shows its number in the margin, as the user sets and jumps by number.
QImage bookmarkImage(int n) {
  // The background stays transparent outside the rounded square, and the 14 pixels fit inside the
  // 16-pixel bookmark margin set in the constructor.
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
  // -1 marks a slot as unset; bookmark() and setBookmark() test for a negative handle.
  m_bookmarkHandles.fill(-1);
  // The lexer is parented to the editor, so Qt deletes it with the widget; it is installed only by
  // setHighlighting(true).
  m_lexer = new KyLexer(std::make_shared<KeywordSets>(), this);
  setUtf8(true);
  // Applies to lines typed here; setWholeText inserts loaded text as it is, so its own line ends
  // stay.
  setEolMode(EolWindows);
  setMarginType(kNumberMargin, NumberMargin);
  setMarginLineNumbers(kNumberMargin, true);
  setMarginWidth(kNumberMargin, "00000");
  setMarginType(kBookmarkMargin, SymbolMargin);
  setMarginWidth(kBookmarkMargin, 16);
  setMarginMarkerMask(kBookmarkMargin, kBookmarkMask);
  // Without sensitivity, a click in this margin selects the line instead of emitting a margin
  // signal.
  setMarginSensitivity(kBookmarkMargin, false);
  defineBookmarkMarkers();
  setFolding(BoxedTreeFoldStyle, kFoldMargin);
  // A new line starts under the text of the line above, as in every editor of the suite.
  setAutoIndent(true);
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
  // Marker number n is bookmark n, so markerAdd(paragraph, n) in setBookmark draws the image with
  // that number.
  for (int n = 0; n < kBookmarkCount; ++n) markerDefine(bookmarkImage(n), n);
}

bool TavEditor::loadFile(const std::string& path, SourceRead* read) {
  SourceRead r = readSourceFile(path);
  // The result is copied out before the failure test, so the caller learns the reason even when
  // loading is refused.
  if (read) *read = r;
  // On a failed read the editor keeps its present text and state.
  if (!r.bytes) return false;
  m_lexer->setLanguage(KyLexer::languageForFile(path));
  // Decoded with the tab's present set, so reopening a file keeps the set the user chose.
  const QString text = decodeText(*r.bytes, m_charSet);
  // After a build the tools' reload finds the text just saved: the editing history stays.
  if (text != wholeText()) {
    // The marker handles belong to the old text, so they are dropped before it is replaced.
    clearBookmarks();
    setWholeText(text);
    // Runs after the new text is in, so it covers the new line count.
    resetFolding();
  }
  setModified(false);
  return true;
}

void TavEditor::setWholeText(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  SendScintilla(SCI_CLEARALL);
  // APPENDTEXT takes an explicit length, so NUL bytes inside the text are kept.
  SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(utf8.size()), utf8.constData());
  // Emptying the undo buffer means the clear-and-append cannot be undone back to the previous
  // file.
  SendScintilla(SCI_EMPTYUNDOBUFFER);
}

QString TavEditor::wholeText() const {
  std::string_view all = bytes();
  // The length comes from SCI_GETLENGTH, not from a terminator, so NUL characters are included.
  return QString::fromUtf8(all.data(), static_cast<qsizetype>(all.size()));
}

bool TavEditor::saveFile(const std::string& path, std::string* reason) const {
  EncodedText encoded = encodeText(wholeText(), m_charSet);
  // Short-circuits: when the set cannot hold every character, nothing is written and `reason` is
  // left untouched.
  return encoded.complete() && writeFileWhole(path, encoded.bytes, reason);
}

QString TavEditor::unstorable() const { return encodeText(wholeText(), m_charSet).missing; }

bool TavEditor::switchCharSet(CharSet to, QString* missing) {
  if (to == m_charSet) return true;
  // Encoding with the old set gets back the bytes as they would be on disk; they are then decoded
  // in the new set.
  EncodedText encoded = encodeText(wholeText(), m_charSet);
  if (!encoded.complete()) {
    if (missing) *missing = encoded.missing;
    return false;
  }
  // Everything the user sees is saved first, because setWholeText wipes the markers, the fold
  // levels and the caret.
  const bool modified = isModified();
  const Bookmarks marks = bookmarks();
  const std::vector<Region> folds = regions();
  // The caret is kept as a line and column, not as a byte offset, because the UTF-8 length of the
  // text can change when bytes decode to other characters.
  const long line = SendScintilla(SCI_LINEFROMPOSITION, caret());
  const long column = SendScintilla(SCI_GETCOLUMN, caret());
  const long top = firstVisibleLine();
  m_charSet = to;
  // The undo history goes with the old reading: undoing into it would mix the two sets.
  setWholeText(decodeText(encoded.bytes, to));
  setRegions(folds);
  // setBookmark adds a marker only for a paragraph inside the text, so unset slots stay unset.
  for (int n = 0; n < kBookmarkCount; ++n) setBookmark(n, marks[n]);
  gotoPosition(SendScintilla(SCI_FINDCOLUMN, line, column));
  setFirstVisibleLine(static_cast<int>(top));
  // setWholeText marks the document as changed; passing false clears both flags, and passing true
  // restores the forced flag.
  setModified(modified);
  return true;
}

void TavEditor::clearText() {
  clearBookmarks();
  // Bookmarks go first, while their handles still match the text.
  clear();
  resetFolding();
  setModified(false);
}

int TavEditor::paragraphCount() const {
  int n = lines();
  // lines() counts the empty line after a final line end: "A\r\nB\r\n" gives 3 lines with an empty
  // last one, so the result is 2; an empty text gives 0.
  if (n > 0 && lineLength(n - 1) <= 0) --n;
  return n;
}

int TavEditor::bookmark(int n) const {
  if (n < 0 || n >= kBookmarkCount || m_bookmarkHandles[n] < 0) return kNoBookmark;
  // Scintilla moves the marker with edits, so the handle gives the bookmark's current line rather
  // than the line it was set on.
  return markerLine(m_bookmarkHandles[n]);
}

void TavEditor::setBookmark(int n, int paragraph) {
  if (n < 0 || n >= kBookmarkCount) return;
  // The old marker is removed first, so a bookmark number sits on one line only.
  if (m_bookmarkHandles[n] >= 0) markerDeleteHandle(m_bookmarkHandles[n]);
  m_bookmarkHandles[n] = -1;
  // A paragraph outside the text leaves the slot unset, which is how a bookmark is cleared.
  if (paragraph >= 0 && paragraph < lines()) m_bookmarkHandles[n] = markerAdd(paragraph, n);
}

void TavEditor::clearBookmarks() {
  // Deleting by marker number also removes markers whose handles are no longer recorded.
  for (int n = 0; n < kBookmarkCount; ++n) markerDeleteAll(n);
  m_bookmarkHandles.fill(-1);
}

Bookmarks TavEditor::bookmarks() const {
  Bookmarks b;
  for (int n = 0; n < kBookmarkCount; ++n) b[n] = bookmark(n);
  return b;
}

std::vector<Region> TavEditor::regions() const {
  // SendScintilla is not const, but these messages only read state.
  auto* self = const_cast<TavEditor*>(this);
  const int count = paragraphCount();
  std::vector<FoldLevel> levels(count);
  std::vector<bool> collapsed(count);
  for (int p = 0; p < count; ++p) {
    long level = self->SendScintilla(SCI_GETFOLDLEVEL, p);
    // The level keeps its number in the low bits, above SC_FOLDLEVELBASE: base + 1 with the header
    // flag set reads as depth 1, header true.
    levels[p].depth = static_cast<int>((level & SC_FOLDLEVELNUMBERMASK) - SC_FOLDLEVELBASE);
    levels[p].header = (level & SC_FOLDLEVELHEADERFLAG) != 0;
    // Only a header line can be collapsed; other lines read as open.
    collapsed[p] = levels[p].header && !self->SendScintilla(SCI_GETFOLDEXPANDED, p);
  }
  return regionsFromFoldLevels(levels, collapsed);
}

void TavEditor::setRegions(const std::vector<Region>& regions) {
  // Clears the old levels and shows any lines hidden by earlier folds before the new levels go in.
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

void TavEditor::setModified(bool modified) {
  m_forcedModified = modified;
  // QScintilla can only clear its flag, so true is kept only in m_forcedModified.
  if (!modified) QsciScintilla::setModified(false);
}

long TavEditor::caret() const { return const_cast<TavEditor*>(this)->SendScintilla(SCI_GETCURRENTPOS); }
long TavEditor::selectionStart() const {
  return const_cast<TavEditor*>(this)->SendScintilla(SCI_GETSELECTIONSTART);
}
long TavEditor::selectionEnd() const {
  return const_cast<TavEditor*>(this)->SendScintilla(SCI_GETSELECTIONEND);
}
void TavEditor::selectRange(long anchor, long caretPos) { SendScintilla(SCI_SETSEL, anchor, caretPos); }
void TavEditor::gotoPosition(long pos) { SendScintilla(SCI_GOTOPOS, pos); }

std::string_view TavEditor::bytes() const {
  auto* self = const_cast<TavEditor*>(this);
  // The pointer is only good until the text next changes, so callers must not keep the view across
  // edits.
  const auto* p = static_cast<const char*>(self->SendScintillaPtrResult(SCI_GETCHARACTERPOINTER));
  return {p, static_cast<size_t>(self->SendScintilla(SCI_GETLENGTH))};
}

std::string TavEditor::bytesOf(long start, long end) const {
  std::string_view all = bytes();
  // Both ends are clamped, and the end is never before the start: with 10 bytes, (-3, 20) gives
  // bytes 0 to 10, and (7, 4) gives an empty string.
  start = std::clamp<long>(start, 0, static_cast<long>(all.size()));
  end = std::clamp<long>(end, start, static_cast<long>(all.size()));
  return std::string(all.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
}

void TavEditor::insertBytes(long pos, const std::string& text) {
  // The text is passed as a C string, so it must not contain a NUL byte.
  SendScintilla(SCI_INSERTTEXT, pos, text.c_str());
}

void TavEditor::replaceSelectionBytes(const std::string& text) {
  SendScintilla(SCI_REPLACESEL, static_cast<unsigned long>(0), text.c_str());
}

void TavEditor::setHighlighting(bool on) {
  m_highlight = on;
  // Setting or removing a lexer resets every style, so the font is given again either way.
  setLexer(on ? m_lexer : nullptr);
  setEditorFont(m_font);
}

void TavEditor::setKeywordSets(std::shared_ptr<const KeywordSets> words) {
  m_lexer->setWords(std::move(words));
  // Recolouring happens only while the lexer is installed.
  if (m_highlight) recolor();
}

void TavEditor::setEditorFont(const QFont& font) {
  m_font = font;
  m_lexer->setEditorFont(font);
  // With a lexer installed the lexer's styles give the font, so setFont is applied only to plain
  // text.
  if (!m_highlight) setFont(font);
  setMarginsFont(font);
}

bool TavEditor::addRegion(int first, int last) {
  // A selection made upward arrives reversed and is swapped into order here.
  if (first > last) std::swap(first, last);
  if (first < 0 || last >= paragraphCount() || first == last) return false;
  auto current = regions();
  int around = 0;
  for (const Region& r : current) {
    const bool holdsFirst = r.start <= first && first <= r.end;
    const bool holdsLast = r.start <= last && last <= r.end;
    // A region holding exactly one end crosses the new one unless the new one encloses it: with
    // [2,10], the new [3,12] is refused.
    if (holdsFirst != holdsLast && !(first <= r.start && r.end <= last)) return false;
    if (holdsFirst && holdsLast) ++around;
    // One paragraph heads one fold only.
    if (r.start == first) return false;
  }
  // Two regions already around both ends would make a third level: with [2,10] and [4,8], the new
  // [5,6] is refused.
  if (around >= 2) return false;
  current.push_back({first, last, false});
  // Sorted by start, and the outer region first on equal starts, which is the order setRegions'
  // reverse loop needs; the new region starts open.
  std::stable_sort(current.begin(), current.end(), [](const Region& a, const Region& b) {
    return a.start != b.start ? a.start < b.start : a.end > b.end;
  });
  setRegions(current);
  return true;
}

bool TavEditor::removeRegionAt(int paragraph) {
  auto current = regions();
  int inner = -1;
  for (int i = 0; i < static_cast<int>(current.size()); ++i)
    if (current[i].start <= paragraph && paragraph <= current[i].end &&
        (inner < 0 || current[i].end - current[i].start < current[inner].end - current[inner].start))
      inner = i;
  if (inner < 0) return false;
  current.erase(current.begin() + inner);
  setRegions(current);
  return true;
}

void TavEditor::resetFolding() {
  const int count = lines();
  for (int p = 0; p < count; ++p) {
    SendScintilla(SCI_SETFOLDLEVEL, p, SC_FOLDLEVELBASE);
    SendScintilla(SCI_SETFOLDEXPANDED, p, 1);
  }
  // Lines hidden under previously collapsed folds are shown again.
  if (count > 0) SendScintilla(SCI_SHOWLINES, 0, count - 1);
}

}  // namespace ky::tav
