// The three windows offscreen, driven through their object names.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <optional>
#include <sstream>

#include "common/textfile.h"
#include "utilities/forms/duradidiform.h"
#include "utilities/forms/options.h"
#include "utilities/forms/verezovform.h"
#include "utilities/forms/zar7adozform.h"

namespace ky::utilities {
namespace {

// Looks a widget up by object name. EXPECT rather than ASSERT records a missing name and lets the
// test go on, so the caller receives nullptr.
template <class T>
T* child(QWidget& form, const char* name) {
  T* w = form.findChild<T*>(name);
  EXPECT_NE(w, nullptr) << name;
  return w;
}

// Each case gives the arguments, whether --output is accepted, the expected exit code (nullopt:
// the program runs on), the expected language and output, and a substring that stderr must
// contain. An empty expected error matches any stderr, because find("") returns 0.
TEST(UtilityCommandLine, OptionsValuesAndRefusals) {
  const ProgramHelp help{"VerEzov", "usage: VerEzov\n"};
  struct Case {
    std::vector<std::string> args;
    bool takesOutput;
    std::optional<int> exit;
    std::string language, output, error;
  } const kCases[] = {
      {{}, true, std::nullopt, "", "", ""},
      {{"--lang", "EN", "--output=/tmp/x.bas"}, true, std::nullopt, "EN", "/tmp/x.bas", ""},
      {{"--lang=de"}, false, std::nullopt, "de", "", ""},
      {{"--version"}, false, 0, "", "", ""},
      {{"--output", "x"}, false, 2, "", "", "unknown option --output"},
      {{"--language", "EN"}, true, 2, "", "", "unknown option --language"},
      {{"--output"}, true, 2, "", "", "--output needs a value"},
  };
  for (const Case& c : kCases) {
    std::ostringstream out, err;
    ParsedOptions p = parseUtilityOptions(c.args, help, c.takesOutput, out, err);
    EXPECT_EQ(p.exitCode, c.exit) << err.str();
    EXPECT_EQ(p.options.language, c.language);
    EXPECT_EQ(p.options.output, c.output);
    EXPECT_NE(err.str().find(c.error), std::string::npos) << err.str();
  }
}

// Dots (0,0) and (0,4) set bits 4 and 0 of row 0, giving 0x11 = 17. Dot (7,2) sets bit 2 of row 7,
// giving 0x04. The VEREZOV line for character 0 therefore reads 17 0 0 0 0 0 0 4.
TEST(VerEzovWindow, ClickedDotsShowAsBytesAndLines) {
  VerEzovForm form(Language::English);
  form.show();
  auto* grid = child<GlyphGrid>(form, "GlyphGrid");
  QTest::mouseClick(grid, Qt::LeftButton, {}, grid->dotRect(0, 0).center());
  QTest::mouseClick(grid, Qt::LeftButton, {}, grid->dotRect(0, 4).center());
  QTest::mouseClick(grid, Qt::LeftButton, {}, grid->dotRect(7, 2).center());
  EXPECT_EQ(form.design().glyphs[0][0], 0x11);
  EXPECT_EQ(form.design().glyphs[0][7], 0x04);
  EXPECT_TRUE(child<QPlainTextEdit>(form, "BytesView")->toPlainText().contains("11h  10001"));
  const QString code = child<QPlainTextEdit>(form, "CodeView")->toPlainText();
  EXPECT_TRUE(code.contains("VEREZOV 0 17 0 0 0 0 0 0 4")) << code.toStdString();
  child<QPushButton>(form, "CopyButton")->click();
  EXPECT_EQ(QApplication::clipboard()->text(), code);
  // The form was built without an insert file, so the Insert button is expected to stay hidden
  // (compare the form built with `lines` below).
  EXPECT_FALSE(child<QPushButton>(form, "InsertButton")->isVisible());
}

// The count is raised to 8 under 5x8 first. Switching to 5x10, which holds only four characters,
// must then lower the maximum to 4 and clamp `used` to 4.
TEST(VerEzovWindow, FontAndCountFollowTheChoice) {
  VerEzovForm form(Language::German);
  auto* font = child<QComboBox>(form, "FontBox");
  auto* count = child<QSpinBox>(form, "CountBox");
  count->setValue(8);
  font->setCurrentIndex(1);
  EXPECT_EQ(form.design().font, GlyphFont::Dots5x10);
  EXPECT_EQ(count->maximum(), 4);
  EXPECT_EQ(form.design().used, 4);
  // Ten rows of five dots are expected to make the grid taller than it is wide.
  EXPECT_EQ(child<GlyphGrid>(form, "GlyphGrid")->sizeHint().height() >
                child<GlyphGrid>(form, "GlyphGrid")->sizeHint().width(),
            true);
  EXPECT_EQ(child<QPushButton>(form, "CopyButton")->text(), "Kopieren");
}

// Checks that a saved design loads back with identical rows. Loading a missing file and saving
// into a folder that does not exist must both fail, and loading must give a reason.
TEST(VerEzovWindow, SaveLoadAndInsertWriteWholeFiles) {
  QTemporaryDir dir;
  const QString design = dir.filePath("arrow.lcd"), lines = dir.filePath("insert.bas");
  VerEzovForm form(Language::English, lines);
  form.toggleDot(3, 1);
  ASSERT_TRUE(form.saveTo(design));
  VerEzovForm other(Language::English);
  ASSERT_TRUE(other.loadFrom(design));
  EXPECT_EQ(other.design().glyphs, form.design().glyphs);
  QString reason;
  EXPECT_FALSE(other.loadFrom(dir.filePath("missing.lcd"), &reason));
  EXPECT_FALSE(reason.isEmpty());
  EXPECT_FALSE(form.saveTo(dir.filePath("no/such/folder/x.lcd"), &reason));

  form.show();
  auto* insert = child<QPushButton>(form, "InsertButton");
  ASSERT_TRUE(insert->isVisible());
  // Insert is expected to write exactly basicLines() of the design to the file given at
  // construction, then close the window.
  insert->click();
  auto written = readLines(lines.toStdString());
  ASSERT_TRUE(written);
  EXPECT_EQ(*written, basicLines(form.design()));
  EXPECT_FALSE(form.isVisible());
}

// "1" starts as b|c = 0x06, and clicking the point adds bit 7, giving 0x86. With common anode and
// plain wiring, port bytes are inverted: 0x3F becomes 0xC0 = 192 and 0x86 becomes 0x79 = 121.
TEST(Zar7AdozWindow, SegmentsWiringAndTable) {
  Zar7AdozForm form(Language::English);
  form.show();
  auto* list = child<QListWidget>(form, "SymbolList");
  ASSERT_EQ(list->count(), 16);
  list->setCurrentRow(1);  // "1": b and c
  auto* digit = child<SegmentDigit>(form, "SegmentDigit");
  QTest::mouseClick(digit, Qt::LeftButton, {}, digit->segmentRect(SegDp).center());
  EXPECT_EQ(form.symbols()[1].mask, 0x86);
  child<QRadioButton>(form, "AnodeRadio")->setChecked(true);
  EXPECT_TRUE(form.wiring().commonAnode);
  const QString code = child<QPlainTextEdit>(form, "CodeView")->toPlainText();
  EXPECT_TRUE(code.contains("LOOKUP SEG DIGIT 192 121 ")) << code.toStdString();  // ~3Fh, ~86h

  // two segments on one bit: no table until the wiring is right again
  child<QSpinBox>(form, "Pin_dp")->setValue(0);
  // The point wired to bit 0 collides with segment a, so validWiring fails and the code must hold
  // no LOOKUP line. Setting it back to 7 restores the table, and FormBox index 1 switches it to
  // DATA.
  EXPECT_FALSE(child<QPlainTextEdit>(form, "CodeView")->toPlainText().contains("LOOKUP"));
  child<QSpinBox>(form, "Pin_dp")->setValue(7);
  child<QComboBox>(form, "FormBox")->setCurrentIndex(1);
  EXPECT_TRUE(child<QPlainTextEdit>(form, "CodeView")->toPlainText().contains("DATA 192, 121, "));
}

// The added symbol becomes the seventeenth and is the one edited. Segment g is bit 6 = 64, and
// with the default cathode wiring 64 is also its port byte, which ends the table.
TEST(Zar7AdozWindow, OwnSymbolsJoinTheTable) {
  Zar7AdozForm form(Language::German);
  child<QLineEdit>(form, "SymbolName")->setText("minus");
  child<QPushButton>(form, "AddButton")->click();
  ASSERT_EQ(form.symbols().size(), 17u);
  form.toggleSegment(SegG);
  EXPECT_EQ(form.symbols().back().name, "minus");
  EXPECT_EQ(form.symbols().back().mask, 1 << SegG);
  EXPECT_TRUE(form.code().endsWith(" 64"));
}

// valueOf looks up a row by its item text in column 1 and returns column 2. At the defaults of 4
// MHz and 9600 Bd, SPBRG is expected to be 25. At 20 MHz it is expected to be 32 with BRGH 0, and
// at 300 Bd the out-of-range text is expected.
TEST(DuraDidiWindow, FiguresFollowTheCrystal) {
  DuraDidiForm form(Language::English);
  auto* results = child<QTableWidget>(form, "Results");
  auto valueOf = [&](const QString& item) {
    for (int r = 0; r < results->rowCount(); ++r)
      if (results->item(r, 1)->text() == item) return results->item(r, 2)->text();
    return QString();
  };
  EXPECT_EQ(valueOf("SPBRG"), "25");
  child<QDoubleSpinBox>(form, "XtalBox")->setValue(20);
  EXPECT_EQ(valueOf("SPBRG"), "32");
  EXPECT_EQ(valueOf("BRGH"), "0");
  child<QSpinBox>(form, "BaudBox")->setValue(300);
  EXPECT_EQ(valueOf("SPBRG"), "not possible with this crystal");
}

}  // namespace
}  // namespace ky::utilities
