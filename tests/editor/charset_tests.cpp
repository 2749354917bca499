// The two character sets of a tab: every byte survives either reading, switching re-reads the
// same bytes, and a character a set cannot store is refused, never dropped.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTableWidget>

#include "editor/charset.h"
#include "editor/taveditor.h"
#include "formfixture.h"

using namespace ky::tav;
using kytest::readFile;
using kytest::TavForm;
using kytest::writeFile;

namespace {

std::string allBytes() {
  std::string s;
  for (int b = 0; b < 256; ++b) s.push_back(static_cast<char>(b));
  return s;
}

TEST(CharSet, EveryByteReadsAsOneCharacterAndBackInBothSets) {
  for (CharSet set : {CharSet::Ansi, CharSet::Oem}) {
    SCOPED_TRACE(charSetName(set).toStdString());
    const QString text = decodeText(allBytes(), set);
    ASSERT_EQ(text.size(), 256);
    EncodedText back = encodeText(text, set);
    // complete() is expected exactly when nothing landed in missing; streaming missing shows which
    // characters were lost if the round trip fails.
    EXPECT_TRUE(back.complete()) << back.missing.toStdString();
    EXPECT_EQ(back.bytes, allBytes());
  }
  struct {
    unsigned char code;
    CharSet set;
    char16_t shown;
  } cases[] = {
      {0x80, CharSet::Ansi, 0x20AC}, {0xFC, CharSet::Ansi, 0x00FC}, {0x81, CharSet::Ansi, 0x0081},
      {0x81, CharSet::Oem, 0x00FC},  {0xE1, CharSet::Oem, 0x00DF},  {0xC9, CharSet::Oem, 0x2554},
      {0xC4, CharSet::Oem, 0x2500},  {0xFF, CharSet::Oem, 0x00A0},  {0x41, CharSet::Oem, 'A'},
  };
  // Spot checks of single codes: 0x81 stays the control character U+0081 in the Ansi set but reads
  // as ü in the Oem set, while plain ASCII such as 0x41 is the same in both.
  for (auto c : cases) EXPECT_EQ(charOf(c.code, c.set).unicode(), c.shown) << int(c.code);
  // The text holds the euro sign twice, a box line the Oem set does store (0xC4 reads as U+2500
  // above) and an emoji outside the 16-bit range. missing must name the euro sign only once
  // despite its two uses, then the emoji as one whole character, not as two halves.
  EncodedText euro = encodeText(QString::fromUtf8("a\u20ac\u2500\u20ac\U0001F600"), CharSet::Oem);
  EXPECT_EQ(euro.missing, QString::fromUtf8("\u20ac\U0001F600"));
}

// A DOS source: umlauts, sharp s and a box, CP437 bytes with CR LF.
const std::string kDosSource =
    "REM Gr\x81\xE1"
    "e, \x84\x94\x81 \x8E\x99\x9A\r\n"
    "REM \xC9\xCD\xCD\xBB\r\n"
    "REM \xBA  \xBA\r\n"
    "REM \xC8\xCD\xCD\xBC \xB3\xC4\xDA\xD9\r\n"
    "LET A = 1\r\n";

// Writes blink.bas into the project folder before the main window starts and keeps the first tab's
// editor in e. e stays null until startWith runs, so line() and type() may only be used after it.
class CharSetForm : public TavForm {
 public:
  TavEditor* e = nullptr;
  std::string file() const { return proj + "blink.bas"; }
  MainWindow& startWith(const std::string& bytes) {
    writeFile(file(), bytes);
    MainWindow& f = start();
    e = f.editor(0);
    return f;
  }
  // trimmed() strips the line ending and surrounding blanks, so the expectations compare only the
  // visible text.
  QString line(int n) const { return e->text(n).trimmed(); }
  // Typed as a keyboard with these characters would (QTest knows only Latin-1 keys).
  void type(const QString& text) {
    for (QChar c : text) {
      // A key event with key code 0 that carries the character as its text, sent straight to the
      // editor, inserts any Unicode character as if typed.
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QCoreApplication::sendEvent(e, &press);
    }
  }
};

// The DOS bytes first load in the Ansi set. Switching to Oem must re-read the same bytes without
// counting as an edit, and both sets must save the bytes unchanged.
TEST_F(CharSetForm, DosSourceReadsInTheOtherSetAndSavesByteForByte) {
  MainWindow& f = startWith(kDosSource);
  EXPECT_EQ(e->charSet(), CharSet::Ansi);
  EXPECT_EQ(line(1), QString::fromUtf8("REM ÉÍÍ»"));  // the Windows reading of the box
  // Bookmark 3 and the caret are placed before the switch so the re-read can be shown to keep
  // them.
  e->setBookmark(3, 2);
  e->setCursorPosition(4, 2);

  f.switchCharSet();
  EXPECT_EQ(e->charSet(), CharSet::Oem);
  // ANSIASCII1 is checked while the shown tab is in the Oem set; the table test expects it
  // unchecked for a tab still in the Ansi set.
  EXPECT_TRUE(act("ANSIASCII1")->isChecked());
  EXPECT_EQ(line(0), QString::fromUtf8("REM Grüße, äöü ÄÖÜ"));
  EXPECT_EQ(line(1), QString::fromUtf8("REM ╔══╗"));
  EXPECT_EQ(line(3), QString::fromUtf8("REM ╚══╝ │─┌┘"));
  EXPECT_EQ(e->bookmark(3), 2);
  EXPECT_FALSE(e->isModified()) << "the bytes did not change";
  EXPECT_FALSE(e->isUndoAvailable()) << "undo would bring back the other set's reading";
  int caretLine = 0, caretIndex = 0;
  e->getCursorPosition(&caretLine, &caretIndex);
  EXPECT_EQ(caretLine, 4);
  EXPECT_EQ(caretIndex, 2);

  // Saving in either set writes kDosSource byte for byte, so the set changes only how the bytes
  // are shown.
  f.saveFile();
  EXPECT_EQ(readFile(file()), kDosSource);
  f.switchCharSet();
  EXPECT_EQ(e->charSet(), CharSet::Ansi);
  f.saveFile();
  EXPECT_EQ(readFile(file()), kDosSource);

  // What is typed in the DOS reading is written in the DOS set.
  f.switchCharSet();
  // Moves the caret to the start, so the typed characters become the first bytes of the file.
  e->selectRange(0, 0);
  type(QString::fromUtf8("ö╬"));
  f.saveFile();
  // ö and ╬ are each written as one Oem byte, 0x94 and 0xCE, ahead of the unchanged original.
  EXPECT_EQ(readFile(file()), "\x94\xCE" + kDosSource);
  EXPECT_TRUE(ui->errors.isEmpty()) << ui->errors.join('|').toStdString();
}

// In each case a fresh tab gets one character its set lacks. Switching must then be refused with
// one error naming the character and the set. Saving must fail too, leaving the file as written
// and the tab still modified.
TEST_F(CharSetForm, CharactersTheSetCannotStoreAreRefusedNotDropped) {
  struct Case {
    const char* name;
    bool toOem;         // the tab is switched to CP437 before the text is typed
    const char* typed;  // a character the tab's set lacks
  } cases[] = {
      {"euro sign in the DOS set", true, "€"},
      {"box line in the Windows set", false, "─"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MainWindow& f = startWith("LET A = 1\r\n");
    // Only the euro case switches to Oem first; the other stays in the Ansi set the tab opens in.
    if (c.toOem) f.switchCharSet();
    const CharSet set = e->charSet();
    e->selectRange(0, 0);
    type(QString::fromUtf8(c.typed));
    const QString text = e->text();

    f.switchCharSet();
    EXPECT_EQ(e->charSet(), set);
    EXPECT_EQ(e->text(), text);
    ASSERT_EQ(ui->errors.size(), 1);
    EXPECT_TRUE(ui->errors.back().contains(QString::fromUtf8(c.typed)));
    EXPECT_TRUE(ui->errors.back().contains(charSetName(set)));

    f.saveFile();
    ASSERT_EQ(ui->errors.size(), 2);
    // The second error comes from the refused save, so the disk still holds the line startWith
    // wrote.
    EXPECT_TRUE(ui->errors.back().startsWith("Nicht gespeichert"));
    EXPECT_EQ(readFile(file()), "LET A = 1\r\n");
    EXPECT_TRUE(e->isModified());
    form->tools().closeAll();
  }
}

TEST_F(CharSetForm, CharacterTableShowsTheCurrentTabsSet) {
  MainWindow& f = startWith("x\r\n");
  f.showCharTable();
  auto* table = f.findChild<QTableWidget*>("Asciitable");
  // Maps a byte code to its table cell at row code/16 + 1 and column code%16 + 1, so 0xC4 (196) is
  // row 13, column 5.
  auto cell = [table](int code) { return table->item(code / 16 + 1, code % 16 + 1)->text(); };
  EXPECT_EQ(cell(0xC4), QString::fromUtf8("Ä"));
  f.switchCharSet();
  EXPECT_EQ(cell(0xC4), QString::fromUtf8("─"));
  EXPECT_EQ(cell(0x81), QString::fromUtf8("ü"));
  f.showTab(1);  // another tab, still in the Windows set
  // In the Ansi set 0x81 shows as an empty cell.
  EXPECT_EQ(cell(0x81), QString());
  EXPECT_FALSE(act("ANSIASCII1")->isChecked());
}

}  // namespace
