// What the Utility menu's programs write and show, checked against the compiler itself: the
// BASIC lines of VerEzov and Zar7Adoz compile, and DuraDidi's counts are the ones the statements
// load for the same crystal.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/timing.h"
#include "test_util.h"
#include "utilities/core/lcdglyph.h"
#include "utilities/core/sevenseg.h"

namespace ky::compiler {
namespace {

using test::compileStatements;
using test::I;
using test::RunStatement;
using test::StatementState;

// True only when `run` occurs in `lines` as one unbroken stretch, in the same order; the same
// instructions spread out with other lines between them do not count.
bool contains(const std::vector<std::string>& lines, const std::vector<std::string>& run) {
  return std::search(lines.begin(), lines.end(), run.begin(), run.end()) != lines.end();
}

// Gives each of the first `used` glyphs its own pattern, with every row value masked to five bits
// (0..31). For example, glyph 1, row 2 is (14 + 3) & 0x1F = 17. The row count comes from the font,
// so a 5x10 design fills more rows than a 5x8 one.
utilities::GlyphDesign arrowDesign(utilities::GlyphFont font, int used) {
  utilities::GlyphDesign d;
  d.font = font;
  d.used = used;
  const int rows = utilities::glyphRows(font);
  for (int g = 0; g < used; ++g)
    for (int r = 0; r < rows; ++r) d.glyphs[g][r] = static_cast<std::uint8_t>((r * 7 + g * 3) & 0x1F);
  return d;
}

TEST(UtilityLines, VerEzovLinesCompileAndLoadEveryRow) {
  for (auto font : {utilities::GlyphFont::Dots5x8, utilities::GlyphFont::Dots5x10}) {
    // Every slot the font offers is filled, so each character code the designer can produce is
    // compiled and checked.
    utilities::GlyphDesign d = arrowDesign(font, utilities::glyphCount(font));
    std::vector<std::string> lines = {"LCDINIT RB 2 16"};
    for (const std::string& l : utilities::basicLines(d)) lines.push_back(l);
    // The LCDINIT line comes before the designer's lines so they compile on a 16F84 with a display
    // declared.
    test::StatementRun run = compileStatements("16F84", lines);
    ASSERT_EQ(run.error, 0) << static_cast<int>(font);
    // each character: the generator address of its slot, then its rows through the data writer
    for (int g = 0; g < d.used; ++g) {
      int slot = utilities::characterCode(font, g);
      // The expected run starts with the character's generator address passed to $$LCDCGA. Each
      // row byte then adds a movlw/call $$LCDDTA pair.
      std::vector<std::string> want = {I("movlw", std::to_string(slot)), I("call", "$$LCDCGA")};
      for (std::uint8_t byte : utilities::cgramBytes(d, g)) {
        // 18 is the two address instructions plus eight rows of two instructions each, so at most
        // eight rows are checked per character.
        if (want.size() == 18) break;  // the second slot of a 5x10 character has its own VEREZOV
        want.push_back(I("movlw", std::to_string(byte)));
        want.push_back(I("call", "$$LCDDTA"));
      }
      EXPECT_TRUE(contains(run.code, want)) << "character " << g;
    }
  }
}

// The wiring is common anode, and segment bits are assigned in reverse order (segment 0 on bit 7).
// The symbol set is the hex digits plus a minus sign. Both table forms must compile without error
// on a 16F877A.
TEST(UtilityLines, Zar7AdozTablesCompileInBothForms) {
  utilities::SegmentWiring wiring;
  wiring.commonAnode = true;
  wiring.bitOf = {7, 6, 5, 4, 3, 2, 1, 0};
  auto symbols = utilities::hexDigitSymbols();
  // The minus sign lights segment G only.
  symbols.push_back({"-", 1 << utilities::SegG});
  for (auto form : {utilities::TableForm::Lookup, utilities::TableForm::Data}) {
    std::vector<std::string> lines = {"DEFINE SEG = AUTO", "DEFINE DIGIT = AUTO"};
    for (const std::string& l : utilities::tableLines(symbols, wiring, form)) lines.push_back(l);
    // Each form gets a closing statement. The data form is read with READDATA; the lookup form is
    // followed by a plain assignment.
    lines.push_back(form == utilities::TableForm::Data ? "READDATA SEG" : "LET DIGIT = 3");
    EXPECT_EQ(compileStatements("16F877A", lines).error, 0) << static_cast<int>(form);
  }
}

// 18-series lines name the access bank (",A"); the counts are the same.
std::string withoutAccess(std::string line) {
  // Only a trailing ",A" is cut off, so "movwf ERG,A" compares equal to "movwf ERG". Lines of two
  // characters or fewer are left as they are.
  if (line.size() > 2 && line.compare(line.size() - 2, 2, ",A") == 0) line.resize(line.size() - 2);
  return line;
}

// Counts exact matches after the access suffix is stripped. 18-series and 16-series output are
// therefore counted alike.
long countOf(const std::vector<std::string>& lines, const std::string& line) {
  return std::count_if(lines.begin(), lines.end(),
                       [&](const std::string& l) { return withoutAccess(l) == line; });
}

// The value a statement's code moves into `reg` (the movlw before "movwf reg").
long loadedInto(const std::vector<std::string>& lines, const std::string& reg) {
  // Starts at the second line because the movlw must be the line directly before the movwf. The
  // first such pair wins. A return of -1 means no pair was found, and the comparison in the test
  // then fails.
  for (std::size_t i = 1; i < lines.size(); ++i)
    if (withoutAccess(lines[i]) == I("movwf", reg) && lines[i - 1].find("movlw") != std::string::npos)
      return std::stol(lines[i - 1].substr(lines[i - 1].find("movlw") + 5));
  return -1;
}

// The crystal is kept as text: the same string goes to the XTAL statement and, through std::stod,
// to the calculator.
struct CrystalCase {
  const char* device;
  const char* xtal;
};

class CalculatorAgrees : public ::testing::TestWithParam<CrystalCase> {};

TEST_P(CalculatorAgrees, WaitDelayAndPulsoutCounts) {
  const CrystalCase& c = GetParam();
  const double mhz = std::stod(c.xtal);
  // rfind with position 0 only tests for a prefix, so "18F452" counts as 18-series and "16F84"
  // does not.
  const bool eighteen = std::string(c.device).rfind("18", 0) == 0;
  // WAIT and DELAY each run on a fresh compiler state with the argument 7. ARG1 must get the inner
  // count, ERG must get the 7, and the number of "rlf ERG" lines must equal the calculator's
  // doublings.
  for (bool tenths : {false, true}) {
    CompilerState s = StatementState(c.device);
    RunStatement(s, "XTAL", c.xtal);
    RunStatement(s, tenths ? "DELAY" : "WAIT", "7");
    ASSERT_EQ(s.ErrorCode, 0);
    timing::WaitCounts counts = timing::waitCounts(mhz, eighteen, tenths);
    EXPECT_EQ(loadedInto(s.Out.lines(), "ARG1"), counts.inner) << c.xtal << (tenths ? " DELAY" : " WAIT");
    EXPECT_EQ(loadedInto(s.Out.lines(), "ERG"), 7);
    EXPECT_EQ(countOf(s.Out.lines(), I("rlf", "ERG")), counts.doublings);
  }
  CompilerState s = StatementState(c.device);
  RunStatement(s, "XTAL", c.xtal);
  RunStatement(s, "PULSOUT", "RB,0,250");
  ASSERT_EQ(s.ErrorCode, 0);
  EXPECT_EQ(loadedInto(s.Out.lines(), "ARG1"), timing::pulsoutInnerCount(mhz));
  // Only the low byte of the pass count is compared, since one movlw loads at most 255.
  EXPECT_EQ(loadedInto(s.Out.lines(), "ERG"), timing::pulsoutPasses(mhz, 250) & 255);
}

TEST_P(CalculatorAgrees, SoftwareSerialAndSoundCounts) {
  const CrystalCase& c = GetParam();
  const double mhz = std::stod(c.xtal);
  const bool eighteen = std::string(c.device).rfind("18", 0) == 0;
  CompilerState s = StatementState(c.device);
  RunStatement(s, "XTAL", c.xtal);
  RunStatement(s, "SEROUT", "RB,1,9600,65");
  ASSERT_EQ(s.ErrorCode, 0);
  timing::SoftBitCounts bit =
      timing::softBitCounts(mhz, 9600, timing::kSendBitOverhead + (eighteen ? 1 : 0), eighteen ? 6 : 5);
  EXPECT_EQ(loadedInto(s.Out.lines(), "ARG2+1"), bit.outer);
  EXPECT_EQ(loadedInto(s.Out.lines(), "ARG1+1"), bit.inner);

  CompilerState t = StatementState(c.device);
  RunStatement(t, "XTAL", c.xtal);
  RunStatement(t, "SOUND", "RB,0,440,200");
  ASSERT_EQ(t.ErrorCode, 0);
  auto sound = timing::soundCounts(mhz, 440);
  // soundCounts may give no result; 440 Hz must be reachable at every crystal listed.
  ASSERT_TRUE(sound);
  EXPECT_EQ(loadedInto(t.Out.lines(), "ARG3"), sound->inner);
  EXPECT_EQ(loadedInto(t.Out.lines(), "ARG3+1"), sound->outer);
  EXPECT_EQ(loadedInto(t.Out.lines(), "ARG4"), sound->trim);
}

// Four crystals: a non-integer one (3.579545 MHz) and one 18-series device at 40 MHz, so both
// device families and fractional input are covered.
const CrystalCase kCrystals[] = {
    {"16F84", "4"}, {"16F877A", "20"}, {"16F628A", "3.579545"}, {"18F452", "40"}};
INSTANTIATE_TEST_SUITE_P(Crystals, CalculatorAgrees, ::testing::ValuesIn(kCrystals));

}  // namespace
}  // namespace ky::compiler
