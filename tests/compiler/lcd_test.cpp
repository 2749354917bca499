// The LCD statements: every error of the family, the commands that positions and geometry give,
// and the initialisation's order. What the module shows is proven by tests/sim/lcd_*.bas.
#include <gtest/gtest.h>

#include <algorithm>

#include "test_util.h"

namespace ky::compiler {
namespace {

using test::compileStatements;
using test::I;

// Put before every error case's own lines so that its items can name BV, WV and DV; a row that
// expects 0 therefore also shows that these declarations compile on its device.
const std::vector<std::string> kDeclarations = {"DEFINE BV = AUTO", "DEFINE WV = AUTO AS WORD",
                                                "DEFINE ARITH32 = AUTO", "DEFINE DV = AUTO AS DWORD"};

// One row of the table: the statements that follow the declarations, the error number the
// compilation must end with (0 when it compiles), and the device, which is 16F84 unless the row
// names another.
struct ErrorCase {
  std::vector<std::string> lines;
  int error;
  const char* device = "16F84";
};

class LcdErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(LcdErrors, ProgramGivesItsError) {
  const ErrorCase& c = GetParam();
  std::vector<std::string> lines = kDeclarations;
  lines.insert(lines.end(), c.lines.begin(), c.lines.end());
  std::string text;
  // Only the case's own lines, joined by " | ", are printed when a row fails; printing the shared
  // declarations too would make every message look the same.
  for (const auto& l : c.lines) text += l + " | ";
  EXPECT_EQ(compileStatements(c.device, lines).error, c.error) << text;
}

// The rows accept 1 line of 8 columns, 2 lines of 16 or 24, and 4 lines of 20, while 3 lines, 4 of
// 24 and 1 of 12 give 30. With LCDTYPE 3 one pin number follows the port and with LCDTYPE 4 three
// do, so "RB 0 2 16" and "RB 0 1 2 2 16" parse, while pin 6 or pin 8 gives 10.
const ErrorCase kErrorCases[] = {
    {{"LCDINIT RB 2 16", "LCDWRITE 1 1 \"A\" BV WV:4 BV:2 WV$ BV% WV% BV#"}, 0},
    {{"LCDINIT RB 2 24", "LCDWRITE 2 24 65"}, 0},
    {{"LCDINIT RB 4 20 NBLK CURSON SCROLL RW", "LOCATE 4 20"}, 0},
    {{"LCDTYPE 17", "LCDINIT RA 1 8"}, 0},
    {{"LCDTYPE 19", "LCDCTRST 40", "LCDINIT RB 2 16"}, 0},
    // LCDINIT: twice, port, lines, columns, options, token count
    {{"LCDINIT RB 2 16", "LCDINIT RB 2 16"}, 30},
    {{"LCDINIT RC 2 16"}, 30},
    {{"LCDINIT 6 2 16"}, 30},
    {{"LCDINIT RB 3 16"}, 30},
    {{"LCDINIT RB 4 24"}, 30},
    {{"LCDINIT RB 1 12"}, 30},
    {{"LCDINIT RB 2 16 FAST"}, 20},  // an unknown name is no option: the resolver refuses it
    {{"LCDINIT RB 2 16 CLRWDT"}, 30},
    {{"LCDINIT RB 2"}, 30},
    {{"LCDINIT RB 2 16 NBLK CURSON SCROLL RW UPLINES"}, 0},
    {{"LCDINIT RB 2 16 NBLK CURSON SCROLL RW UPLINES NBLK"}, 30},
    // LCDCTRST and LCDDELAY
    {{"LCDCTRST 10"}, 30},
    {{"LCDTYPE 20", "LCDCTRST 64"}, 30},
    {{"XTAL 20", "LCDDELAY 5"}, 34},
    {{"XTAL 20", "LCDDELAY 2"}, 0},
    {{"LCDDELAY 0"}, 34},
    {{"LCDDELAY 100"}, 34},
    {{"LCDDELAY = 3"}, 0},
    // LCDTYPE
    {{"LCDTYPE 3"}, 17},
    {{"LCDTYPE 0 BV"}, 17},
    // the serial types: their pins, at most two lines, no UPLINES, only the home position
    {{"LCDTYPE 3 BV", "LCDINIT RB 0 2 16", "LCDWRITE 1 1 65"}, 0},
    {{"LCDTYPE 4 BV", "LCDINIT RB 0 1 2 2 16 NBLK"}, 0},
    {{"LCDTYPE 3 BV", "LCDINIT RB 6 2 16"}, 10},
    {{"LCDTYPE 4 BV", "LCDINIT RB 0 1 8 2 16"}, 10},
    {{"LCDTYPE 3 BV", "LCDINIT RB 0 4 16"}, 30},
    {{"LCDTYPE 3 BV", "LCDINIT RB 0 2 16 UPLINES"}, 30},
    {{"LCDTYPE 3 BV", "LCDINIT RB 0 2 16", "LOCATE 1 1"}, 56},
    {{"LCDTYPE 3 BV", "LCDINIT RB 0 2 16", "LCDWRITE 2 1 65"}, 17},
    // statements without LCDINIT
    {{"LCDCLEAR"}, 33},
    {{"LCDHOME"}, 17},
    {{"CURSON"}, 17},
    {{"LCDWRITE 1 1 65"}, 17},
    {{"LOCATE 1 1"}, 17},
    {{"VEREZOV 0 1 2 3 4 5 6 7 8"}, 17},
    {{"LCDWRITE 1 1 65", "LCDINIT RB 2 16"}, 17},
    // positions and items
    {{"LCDINIT RB 2 16", "CURSOFF 1"}, 17},
    {{"LCDINIT RB 2 16", "LCDWRITE 0 1 65"}, 17},
    {{"LCDINIT RB 2 16", "LCDWRITE 3 1 65"}, 17},
    {{"LCDINIT RB 2 16", "LCDWRITE 1 17 65"}, 17},
    {{"LCDINIT RB 2 16", "LOCATE 1"}, 17},
    {{"LCDINIT RB 2 16", "VEREZOV 0 1 2 3 4 5 6 7"}, 14},
    {{"LCDINIT RB 2 16", "VEREZOV 0 1 2 3 4 5 6 7 8 9"}, 14},
    {{"LCDINIT RB 2 16", "LOOP: LCDWRITE 1 1 LOOP"}, 14},
    {{"LCDINIT RB 2 16", "LCDWRITE 1 1 300"}, 16},
    {{"LCDINIT RB 2 16", "LCDWRITE 1 1 DV%"}, 12},
    {{"LCDINIT RB 2 16", "LCDWRITE 1 1 WV#"}, 12},
    {{"LCDINIT RB 2 16", "LCDWRITE 1 1 DV#"}, 12},
    {{"LCDINIT RB 2 16", "LCDWRITE 1 1 WV:5"}, 34},
    {{"LCDINIT RB 2 16", "LCDWRITE 1 1 BV:3"}, 34},
    {{"LCDINIT RB 2 16", "LCDWRITE 1 1 DV:3"}, 0},
    {{"LCDINIT RB 2 16", "LCDWRITE 1 1 DV:10"}, 34},
};

INSTANTIATE_TEST_SUITE_P(Table, LcdErrors, ::testing::ValuesIn(kErrorCases));

// $$LCD32 keeps its digits in PRTTAB, which 12-bit cores do not have.
TEST(LcdErrorsExtra, DoubleWordsAreRefusedOnTwelveBitCores) {
  EXPECT_EQ(
      compileStatements("16C54", {"DEFINE DV = AUTO AS DWORD", "LCDINIT RB 2 16", "LCDWRITE 1 1 DV"}).error,
      56);
}

// Returns up to n lines after the first line equal to line, or nothing when line is absent; the
// min keeps the end inside code, so a match at index 3 of 5 lines with n = 4 yields only index 4.
std::vector<std::string> after(const std::vector<std::string>& code, const std::string& line, size_t n) {
  auto at = std::find(code.begin(), code.end(), line);
  if (at == code.end()) return {};
  return std::vector<std::string>(at + 1, at + 1 + std::min<size_t>(n, code.end() - at - 1));
}

struct PositionCase {
  const char* geometry;
  const char* write;
  std::vector<std::string> code;  // from the write's first line on
};

class LcdPositions : public ::testing::TestWithParam<PositionCase> {};

TEST_P(LcdPositions, CommandFromLineAndColumn) {
  const PositionCase& c = GetParam();
  // LCDWRITE 0 0 255 is a marker: the search takes the first movlw 255, and the one line after it
  // is dropped, so the comparison starts at the statement under test whatever the initialisation
  // writes.
  auto r = compileStatements(
      "16F84", {"DEFINE BV = AUTO", std::string("LCDINIT RB ") + c.geometry, "LCDWRITE 0 0 255", c.write});
  ASSERT_EQ(r.error, 0);
  auto start = after(r.code, I("movlw", "255"), 1 + c.code.size());
  ASSERT_FALSE(start.empty());
  EXPECT_EQ(std::vector<std::string>(start.begin() + 1, start.end()), c.code);
}

const PositionCase kPositionCases[] = {
    {"2 16",
     "LCDWRITE 2 1 \"A\"",
     {I("movlw", "192"), I("call", "$$LCDCMD"), I("movlw", "65"), I("call", "$$LCDDTA")}},
    {"4 20", "LCDWRITE 3 1 66", {I("movlw", "148"), I("call", "$$LCDCMD")}},
    {"4 16", "LCDWRITE 4 2 66", {I("movlw", "209"), I("call", "$$LCDCMD")}},
    {"2 24", "LOCATE 2 24", {I("movlw", "215"), I("call", "$$LCDCMD")}},
    {"2 16",
     "LCDWRITE 2 BV 66",
     {I("decf", "12,W"), I("movwf", "ERG"), I("movlw", "192"), I("addwf", "ERG,W"), I("call", "$$LCDCMD")}},
    {"2 16",
     "LCDWRITE BV 3 66",
     {I("movf", "12,W"), I("call", "$$LCDPOS"), I("movlw", "2"), I("addwf", "ERG,W"), I("call", "$$LCDCMD")}},
};

INSTANTIATE_TEST_SUITE_P(Table, LcdPositions, ::testing::ValuesIn(kPositionCases));

TEST(LcdWrite, WordInHexadecimalIsFourDigitsHighByteFirst) {
  auto r = compileStatements("16F84", {"DEFINE WV = AUTO AS WORD", "LCDINIT RB 2 16", "LCDWRITE 0 0 WV$"});
  ASSERT_EQ(r.error, 0);
  // The high byte at 12+1 goes to $$LCDHEX first; its digits come back in ERG and ARG1, ARG1 is
  // parked in ARG4+1, ERG is written before it, and then the low byte at 12 is loaded.
  std::vector<std::string> want = {I("movf", "12+1,W"),   I("call", "$$LCDHEX"), I("movf", "ARG1,W"),
                                   I("movwf", "ARG4+1"),  I("movf", "ERG,W"),    I("call", "$$LCDDTA"),
                                   I("movf", "ARG4+1,W"), I("call", "$$LCDDTA"), I("movf", "12,W")};
  auto at = std::find(r.code.begin(), r.code.end(), want[0]);
  ASSERT_NE(at, r.code.end());
  EXPECT_EQ(std::vector<std::string>(at, at + static_cast<long>(want.size())), want);
}

// The power-on wait (20 ms) before the first nibble, then 30h three times and 20h, each
// followed by 5 ms, then function set, display control and entry mode.
TEST(LcdInit, SequenceStartsWithThePowerOnWait) {
  auto r = compileStatements("16F84", {"LCDINIT RB 2 16 CURSON"});
  ASSERT_EQ(r.error, 0);
  std::vector<std::string> moved;
  // Only literal loads and calls are kept, so register moves may change without failing the test,
  // while any added, dropped or reordered constant does fail it.
  for (const std::string& l : r.code)
    if (l.find("movlw") != std::string::npos || l.find("call") != std::string::npos) moved.push_back(l);
  auto wait = [](int ms) {
    return std::vector<std::string>{I("movlw", std::to_string(ms)), I("movlw", "0"), I("movlw", "165"),
                                    I("call", "$$WAIT")};
  };
  // A nibble goes out through $$LCDCML with 1 loaded after its value; a whole command goes through
  // $$LCDCMD with its value alone.
  auto nibble = [](int b) {
    return std::vector<std::string>{I("movlw", std::to_string(b)), I("movlw", "1"), I("call", "$$LCDCML")};
  };
  auto command = [](int b) {
    return std::vector<std::string>{I("movlw", std::to_string(b)), I("call", "$$LCDCMD")};
  };
  std::vector<std::string> want = {I("movlw", "192")};
  auto add = [&](const std::vector<std::string>& v) { want.insert(want.end(), v.begin(), v.end()); };
  add(wait(20));
  // 48 is 30h and 32 is 20h; the comma operator queues each nibble and its 5 ms wait in one
  // statement.
  for (int i = 0; i < 3; ++i) add(nibble(48)), add(wait(5));
  add(nibble(32));
  add(wait(5));
  add(command(40));
  add(command(14));
  add(command(6));
  EXPECT_EQ(moved, want);
}

}  // namespace
}  // namespace ky::compiler

namespace ky::compiler {
namespace {

// Collects the line just before each call of $$LCDCMD, which in these programs is the movlw of its
// value; starting at k = 1 keeps k − 1 in range.
std::vector<std::string> commandsOf(const std::vector<std::string>& code) {
  std::vector<std::string> out;
  for (size_t k = 1; k < code.size(); ++k)
    if (code[k] == I("call", "$$LCDCMD")) out.push_back(code[k - 1]);
  return out;
}

// Extended modules (16-18) switch to their four-line mode and start lines at 0, 20h, 40h, 60h;
// contrast modules (19-21) get their contrast in two commands, each with its command code.
TEST(LcdModuleTypes, InitialisationAndLineStartsFollowTheType) {
  struct Case {
    const char* type;
    const char* extra;
    std::vector<std::string> commands;
  };
  // Type 16 on 4 lines of 20 ends with LCDWRITE 3 1, whose command 192 is 128 + 40h, the third
  // line's start. Type 19's contrast 37 is 25h: 117 is 70h + 5, its low four bits, and 94 is 5Ch +
  // 2, its upper bits.
  const Case cases[] = {
      {"LCDTYPE 16",
       "LCDWRITE 3 1 65",
       {I("movlw", "40"), I("movlw", "44"), I("movlw", "9"), I("movlw", "40"), I("movlw", "12"),
        I("movlw", "6"), I("movlw", "192")}},
      {"LCDTYPE 19",
       "LCDCTRST 37",
       {I("movlw", "40"), I("movlw", "41"), I("movlw", "20"), I("movlw", "117"), I("movlw", "94"),
        I("movlw", "105"), I("movlw", "12"), I("movlw", "6")}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = {c.type};
    if (std::string(c.extra).rfind("LCDCTRST", 0) == 0) lines.push_back(c.extra);
    lines.push_back(std::string("LCDINIT RB ") + (lines.size() > 1 ? "2 16" : "4 20"));
    if (std::string(c.extra).rfind("LCDWRITE", 0) == 0) lines.push_back(c.extra);
    auto r = compileStatements("16F84", lines);
    ASSERT_EQ(r.error, 0) << c.type;
    EXPECT_EQ(commandsOf(r.code), c.commands) << c.type;
  }
}

}  // namespace
}  // namespace ky::compiler
