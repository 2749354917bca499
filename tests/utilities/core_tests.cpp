// The plain code under the three utilities: glyph rows and their bytes, the design file, the
// 7-segment bytes for a wiring, the timing figures against the data sheets' formulas, the
// language and the command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "common/timing.h"
#include "utilities/core/calculator.h"
#include "utilities/core/language.h"
#include "utilities/core/lcdglyph.h"
#include "utilities/core/sevenseg.h"

namespace ky::utilities {
namespace {

// A yen sign drawn dot by dot: the rows read left to right as binary, dot 1 being bit 4, give
// 11h 0Ah 1Fh 04h 1Fh 04h 04h 00h.
TEST(Glyph, DotsGiveTheRowBitsLeftmostHigh) {
  const char* picture[8] = {"X...X", ".X.X.", "XXXXX", "..X..", "XXXXX", "..X..", "..X..", "....."};
  GlyphDesign d;
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < kGlyphColumns; ++c) d.setDot(0, r, c, picture[r][c] == 'X');
  EXPECT_EQ(cgramBytes(d, 0), (std::vector<std::uint8_t>{0x11, 0x0A, 0x1F, 0x04, 0x1F, 0x04, 0x04, 0x00}));
  EXPECT_EQ(hexRow(d.glyphs[0][0]), "11");
  EXPECT_EQ(binaryRow(d.glyphs[0][1]), "01010");
  d.setDot(0, 0, 0, false);
  EXPECT_EQ(d.glyphs[0][0], 0x01);
  EXPECT_FALSE(d.dot(0, 0, 0));
  EXPECT_TRUE(d.dot(0, 0, 4));
}

// 5x10: a character takes two 8-byte slots (codes 0, 2, 4, 6); row 11, the cursor line, and
// the padding stay clear.
TEST(Glyph, TenRowCharactersFillTwoSlots) {
  GlyphDesign d;
  d.font = GlyphFont::Dots5x10;
  d.used = 2;
  for (int r = 0; r < 10; ++r) d.glyphs[1][r] = static_cast<std::uint8_t>(r + 1);
  std::vector<std::uint8_t> bytes = cgramBytes(d, 1);
  ASSERT_EQ(bytes.size(), 16u);
  for (int r = 0; r < 10; ++r) EXPECT_EQ(bytes[r], r + 1);
  for (int r = 10; r < 16; ++r) EXPECT_EQ(bytes[r], 0);
  EXPECT_EQ(characterCode(d.font, 1), 2);
  std::vector<std::string> lines = basicLines(d);
  EXPECT_EQ(lines.back(), "LCDWRITE 1 1 0 2");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "VEREZOV 2 1 2 3 4 5 6 7 8"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "VEREZOV 3 9 10 0 0 0 0 0 0"), lines.end());
}

TEST(Glyph, LinesLoadEachCharacterAndShowThemAtTheFirstPosition) {
  GlyphDesign d;
  d.used = 3;
  d.glyphs[0] = {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11, 0x00};
  d.glyphs[2][7] = 0x1F;
  std::vector<std::string> lines = basicLines(d);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].front(), '\'');
  EXPECT_EQ(lines[1], "VEREZOV 0 14 17 17 31 17 17 17 0");
  EXPECT_EQ(lines[2], "VEREZOV 1 0 0 0 0 0 0 0 0");
  EXPECT_EQ(lines[3], "VEREZOV 2 0 0 0 0 0 0 0 31");
  EXPECT_EQ(lines[4], "LCDWRITE 1 1 0 1 2");
}

// The simulated run lcd_verezov_16f84.bas carries VerEzov's lines for its two pictures; they must
// stay exactly what the designer writes, or the run proves nothing about it.
TEST(Glyph, SimulatedRunCarriesTheDesignersLines) {
  const char* pictures[2][8] = {{"..X..", ".XXX.", ".XXX.", ".XXX.", "XXXXX", ".....", "..X..", "....."},
                                {"..X..", ".XXX.", "X.X.X", "..X..", "..X..", "..X..", "..X..", "....."}};
  GlyphDesign d;
  d.used = 2;
  for (int g = 0; g < 2; ++g)
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < kGlyphColumns; ++c) d.setDot(g, r, c, pictures[g][r][c] == 'X');
  std::ifstream in(std::string(KY_SOURCE_DIR) + "/tests/sim/lcd_verezov_16f84.bas");
  std::vector<std::string> program;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    program.push_back(line);
  }
  const std::vector<std::string> lines = basicLines(d);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_NE(std::search(program.begin(), program.end(), lines.begin(), lines.end()), program.end());
}

TEST(GlyphFile, SavedDesignReadsBackTheSame) {
  GlyphDesign d;
  d.font = GlyphFont::Dots5x10;
  d.used = 4;
  for (int g = 0; g < 4; ++g)
    for (int r = 0; r < 10; ++r) d.glyphs[g][r] = static_cast<std::uint8_t>((g * 10 + r) & 0x1F);
  auto back = parseDesign(designText(d));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->font, d.font);
  EXPECT_EQ(back->used, d.used);
  EXPECT_EQ(back->glyphs, d.glyphs);
}

TEST(GlyphFile, DamagedFilesAreRefusedWithAReason) {
  const char* kBad[] = {"",
                        "SOMETHING 1",
                        "VEREZOV 2",
                        "VEREZOV 1\r\nFONT 6x9",
                        "VEREZOV 1\r\nCHAR 8 00 00 00 00 00 00 00 00",
                        "VEREZOV 1\r\nCHAR 0 20 00 00 00 00 00 00 00",
                        "VEREZOV 1\r\nCHAR 0 1F 1F",
                        "VEREZOV 1\r\nUSED 9",
                        "VEREZOV 1\r\nCOLOUR red"};
  for (const char* text : kBad) {
    std::string why;
    EXPECT_FALSE(parseDesign(text, &why)) << text;
    EXPECT_FALSE(why.empty()) << text;
  }
}

// The usual table of a common-cathode digit on a port, a on bit 0 .. g on bit 6.
TEST(SevenSegment, HexDigitsOnThePlainWiring) {
  const std::uint8_t kCathode[16] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07,
                                     0x7F, 0x6F, 0x77, 0x7C, 0x39, 0x5E, 0x79, 0x71};
  auto symbols = hexDigitSymbols();
  ASSERT_EQ(symbols.size(), 16u);
  SegmentWiring wiring;
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(portByte(symbols[i].mask, wiring), kCathode[i]) << symbols[i].name;
    wiring.commonAnode = true;
    EXPECT_EQ(portByte(symbols[i].mask, wiring), static_cast<std::uint8_t>(~kCathode[i])) << symbols[i].name;
    wiring.commonAnode = false;
  }
}

TEST(SevenSegment, WiringMovesEachSegmentToItsBit) {
  SegmentWiring wiring;
  wiring.bitOf = {7, 6, 5, 4, 3, 2, 1, 0};  // a on bit 7 ... dp on bit 0
  EXPECT_EQ(portByte(1 << SegA, wiring), 0x80);
  EXPECT_EQ(portByte(1 << SegDp, wiring), 0x01);
  EXPECT_EQ(portByte(0x06, wiring), 0x60);  // "1": b and c
  EXPECT_TRUE(validWiring(wiring));
  wiring.bitOf[SegDp] = 7;
  EXPECT_FALSE(validWiring(wiring));
  wiring.bitOf[SegDp] = 8;
  EXPECT_FALSE(validWiring(wiring));
}

TEST(SevenSegment, LookupAndDataLines) {
  auto symbols = hexDigitSymbols();
  SegmentWiring wiring;
  auto lookup = tableLines({symbols.begin(), symbols.begin() + 3}, wiring, TableForm::Lookup, "PAT", "N");
  ASSERT_EQ(lookup.size(), 2u);
  EXPECT_EQ(lookup[1], "LOOKUP PAT N 63 6 91");
  symbols.push_back({"-", 1 << SegG});
  auto data = tableLines(symbols, wiring, TableForm::Data);
  ASSERT_EQ(data.size(), 3u);  // comment, 16 values, 1 value
  EXPECT_EQ(data[1].rfind("DATA 63, 6, 91,", 0), 0u);
  EXPECT_EQ(data[2], "DATA 64");
}

// The UART rows of the 16F877A data sheet's baud-rate tables (BRGH = 1 and 0), and its formula
// for the real rate: Fosc / (16 (X + 1)) or Fosc / (64 (X + 1)).
TEST(Timing, UartDivisorsMatchTheDataSheetTables) {
  struct Case {
    double mhz;
    long baud;
    int spbrg;
    bool brgh;
    double error;
  } const kCases[] = {{4, 9600, 25, true, 0.16},
                      {20, 19200, 15, false, 1.73},
                      {20, 9600, 32, false, -1.36},
                      {4, 2400, 25, false, 0.16}};
  for (const Case& c : kCases) {
    auto u = timing::uartDivisor(c.mhz, c.baud);
    ASSERT_TRUE(u) << c.baud;
    EXPECT_EQ(u->spbrg, c.spbrg) << c.mhz << " " << c.baud;
    EXPECT_EQ(u->brgh, c.brgh) << c.mhz << " " << c.baud;
    EXPECT_NEAR(u->errorPercent, c.error, 0.01) << c.mhz << " " << c.baud;
  }
  EXPECT_FALSE(timing::uartDivisor(20, 300));  // 20e6 / (64 * 300) - 1 = 1040: no byte
}

// At 4 MHz one $$WAIT pass of 6 * 165 + 12 cycles is 1002 us; at 20 MHz the count halves twice.
TEST(Timing, WaitUnitsFromTheRoutineCycles) {
  timing::WaitCounts four = timing::waitCounts(4, false, false);
  EXPECT_EQ(four.inner, 165);
  EXPECT_EQ(four.doublings, 0);
  EXPECT_DOUBLE_EQ(timing::waitUnitMicroseconds(4, four), 1002);
  timing::WaitCounts twenty = timing::waitCounts(20, false, false);
  EXPECT_EQ(twenty.inner, 206);
  EXPECT_EQ(twenty.doublings, 2);
  EXPECT_NEAR(timing::waitUnitMicroseconds(20, twenty), 4 * (6 * 206 + 12) * 0.2, 1e-9);
}

// 4 MHz, seconds: 1 MHz / 256 / 100 = 39.06 -> 39 counts, 100 interrupts a count, +0.16 %.
TEST(Timing, ClockReloadAndErrorForSeconds) {
  auto t = timing::timer0Clock(4, 0);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->prescale, 256);
  EXPECT_EQ(t->reload, 39);
  EXPECT_EQ(t->perTick, 100);
  EXPECT_NEAR(t->errorPercent, (1e6 / 256 / 39 - 100) / 100 * 100, 1e-9);
  EXPECT_FALSE(timing::timer0Clock(1, 10));  // a period needs 2 MHz or more
}

TEST(Calculator, RowsInBothLanguagesCarryTheSameFigures) {
  CalculatorInput in;
  in.xtalMHz = 4;
  auto english = calculate(in, Language::English);
  auto german = calculate(in, Language::German);
  ASSERT_EQ(english.size(), german.size());
  ASSERT_FALSE(english.empty());
  bool sawSpbrg = false;
  for (std::size_t i = 0; i < english.size(); ++i) {
    EXPECT_EQ(english[i].value, german[i].value);
    if (english[i].group == "UART" && english[i].item == "SPBRG") sawSpbrg = english[i].value == "25";
  }
  EXPECT_TRUE(sawSpbrg);
  EXPECT_NE(english[0].item, german[0].item);
}

TEST(Language, OptionWinsOverTheEditorSetting) {
  EXPECT_EQ(languageFromCode("en"), Language::English);
  EXPECT_EQ(languageFromCode("DE"), Language::German);
  EXPECT_EQ(languageFromCode(""), Language::German);
  EXPECT_EQ(chooseLanguage({"--lang", "EN"}, "/nonexistent/"), Language::English);
  EXPECT_EQ(chooseLanguage({"--lang=de"}, "/nonexistent/"), Language::German);
  EXPECT_EQ(chooseLanguage({}, "/nonexistent/"), Language::German);
}

}  // namespace
}  // namespace ky::utilities
