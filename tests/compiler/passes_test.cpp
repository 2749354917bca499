/*
 * Compiles small BASIC sources in a scratch folder and checks what the pass loop, the diagnostics,
 * the directives and the side files produce. Most tests call ScratchFolder::compile and inspect
 * the returned src and err lines. The Diagnostics tests first replace statement generators with
 * fakes held in a FakeGenerators object, which lives only for its test's scope. PassOneFilter
 * skips the file path: it sets Pass, OldVar and ErrorCode on a bare CompilerState, then calls
 * FilterLineError.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "common/textfile.h"
#include "compiler/core/diagnostics.h"
#include "compiler/core/emit.h"
#include "test_util.h"

namespace ky::compiler {
namespace {

using test::CodeLines;
using test::FakeGenerators;
using test::ScratchFolder;
using test::SourceComment;

// Matches whole lines only, so a line with an extra blank or a different count is not found.
bool contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(PassLoop, EveryLineBecomesACommentWithItsCount) {
  ScratchFolder dir;
  // The tab in the second line comes out as a blank in its comment, and the empty third line still
  // gets a comment of its own.
  auto r = dir.compile({"REM first", "\tREM tab", "", "'apostrophe"});
  ASSERT_EQ(r.result, 0);
  EXPECT_TRUE(contains(r.src, SourceComment(1, "REM first")));
  EXPECT_TRUE(contains(r.src, SourceComment(2, " REM tab")));
  EXPECT_TRUE(contains(r.src, SourceComment(3, "")));
  EXPECT_TRUE(contains(r.src, SourceComment(4, "'apostrophe")));  // the comment keeps the quote
}

TEST(PassLoop, ContinuationLinesJoinAndCount) {
  ScratchFolder dir;
  auto r = dir.compile({"REM one {+}", "    two{+}", "three", "REM four"});
  ASSERT_EQ(r.result, 0);
  EXPECT_TRUE(contains(r.src, SourceComment(3, "REM one twothree")));
  EXPECT_TRUE(contains(r.src, SourceComment(4, "REM four")));
}

TEST(PassLoop, ContinuationMarkInTheFirstColumnIsText) {
  ScratchFolder dir;
  // A {+} standing alone from column 1 is kept as the line's own text, not joined to REM next.
  auto r = dir.compile({"{+}", "REM next"});
  EXPECT_EQ(r.result, 1);  // "{+}" alone is a statement word nobody knows
  EXPECT_EQ(r.err.back(), "TEST.BAS (1): ERROR: 17: {+} (column 1)");
}

TEST(PassLoop, ContinuationAtTheEndOfTheFileAppendsNothing) {
  ScratchFolder dir;
  // The file ends right after {+} with no line break, so there is no following line to join.
  dir.write("TEST.bas", "REM last{+}");
  auto r = dir.run({"TEST"});
  EXPECT_EQ(r.result, 0);
  dir.readOutputs(r, "TEST");
  ASSERT_TRUE(r.srcWritten);
  std::vector<std::string> texts;  // the source comments without their line count
  for (const std::string& line : r.src)
    if (line.starts_with(";\xF8~\xF8")) texts.push_back(line.substr(SourceComment(0, "").size()));
  EXPECT_EQ(texts, std::vector<std::string>{"REM last"});
}

TEST(PassLoop, JoinedLineLongerThan230IsError48) {
  ScratchFolder dir;
  // The first two parts give 104 + 100 characters, so the third line's run of A pushes the join
  // past 230, while a single A keeps it at 205.
  std::string part(100, 'A');
  auto r =
      dir.compile({"REM " + part + "{+}", part + "{+}", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", "REM next"});
  EXPECT_EQ(r.result, 1);
  EXPECT_EQ(r.err.back(), "TEST.BAS (3): ERROR: 48");
  auto ok = dir.compile({"REM " + part + "{+}", part + "{+}", "A"});
  EXPECT_EQ(ok.result, 0);
}

// Errors about names can be forgiven in pass 1 (the name may be defined further down); others end
// the compilation at once. 10nn is reported as nn even in pass 1.
TEST(Diagnostics, PassOneFilter) {
  struct Case {
    int code;
    bool oldVar;
    int pass;
    int after;
  };
  // Each row reads {code, OldVar, pass, code after}. In pass 1, 3, 12, 14 and 20 are cleared while
  // 13, 21 and 2 stay, and with OldVar set 13 is cleared too. Pass 2 keeps 17. A 1020 becomes 20
  // in both passes rather than being cleared like a plain 20.
  const Case cases[] = {{3, false, 1, 0},   {12, false, 1, 0},    {13, false, 1, 13},  {14, false, 1, 0},
                        {20, false, 1, 0},  {21, false, 1, 21},   {2, false, 1, 2},    {13, true, 1, 0},
                        {17, false, 2, 17}, {1020, false, 1, 20}, {1020, false, 2, 20}};
  for (const Case& c : cases) {
    CompilerState s;
    s.Pass = c.pass;
    s.OldVar = c.oldVar;
    s.ErrorCode = c.code;
    // Rewrites ErrorCode in place from Pass and OldVar.
    FilterLineError(s);
    EXPECT_EQ(s.ErrorCode, c.after) << c.code << " pass " << c.pass << " oldvar " << c.oldVar;
  }
}

// Sets only a pending warning, so the line compiles and the warning still has to reach the output.
void warnDelay(CompilerState& s, const std::string&) { s.PendingWarning = 38; }
// Warns in both passes but fails only in pass 2, so a warning and an error fall on the same line.
void warnThenFail(CompilerState& s, const std::string&) {
  s.PendingWarning = 53;
  if (s.Pass == 2) s.ErrorCode = 17;
}
void failInPassOne(CompilerState& s, const std::string&) { s.ErrorCode = 1020; }
// Two assignments on one line: the test expects only the later one, 16, to be reported.
void twoErrors(CompilerState& s, const std::string&) {
  if (s.Pass == 2) s.ErrorCode = 11;
  if (s.Pass == 2) s.ErrorCode = 16;
}

TEST(Diagnostics, WarningsGoToTheErrFileAndTheOutput) {
  FakeGenerators fakes({{"WAIT", warnDelay}});
  ScratchFolder dir;
  auto r = dir.compile({"REM a", "WAIT 1000", "WAIT 2000"});
  ASSERT_EQ(r.result, 0);
  // The lines after the two warnings are expected in this order after the last source line.
  std::vector<std::string> want = {"TEST.BAS (2): WARNING: 38", "TEST.BAS (3): WARNING: 38", "43",
                                   "warnings: 2"};
  EXPECT_EQ(r.err, want);
  // Each warning also appears once in the assembler source as a ;38 line, one per WAIT line.
  EXPECT_EQ(std::count(r.src.begin(), r.src.end(), ";38"), 2);
}

TEST(Diagnostics, WarningsAreNotCountedUnderR) {
  FakeGenerators fakes({{"WAIT", warnDelay}});
  ScratchFolder dir;
  dir.write("TEST.bas", "WAIT 1\r\n");
  // The run's result is ignored here; the ERR file is read directly.
  dir.run({"TEST", "/R"});
  auto err = readLines((dir.path() / "TEST.ERR").string());
  ASSERT_TRUE(err);
  // Same warning and trailing line as without /R, but no "warnings:" count line.
  std::vector<std::string> want = {"TEST.BAS (1): WARNING: 38", "43"};
  EXPECT_EQ(*err, want);
}

TEST(Diagnostics, WarningOnTheFailingLineIsReportedFirst) {
  FakeGenerators fakes({{"SEROUT", warnThenFail}});
  ScratchFolder dir;
  auto r = dir.compile({"REM", "SEROUT 1"});
  // The warning comes before the error of the same line, and the count line still follows the
  // error.
  std::vector<std::string> want = {"TEST.BAS (2): WARNING: 53",
                                   "TEST.BAS (2): ERROR: 17: SEROUT (column 1), expected SEROUT port, bit, "
                                   "baud [, parity], value [, value ...]",
                                   "warnings: 1"};
  EXPECT_EQ(r.err, want);
  EXPECT_EQ(r.result, 1);
}

TEST(Diagnostics, ForcedPassOneErrorAndLastAssignedError) {
  {
    FakeGenerators fakes({{"DEFINE", failInPassOne}});
    ScratchFolder dir;
    auto r = dir.compile({"DEFINE X = Y"});
    EXPECT_EQ(r.err, std::vector<std::string>{"TEST.BAS (1): ERROR: 20"});
  }
  {
    FakeGenerators fakes({{"TOGGLE", twoErrors}});
    ScratchFolder dir;
    auto r = dir.compile({"TOGGLE RZ"});
    // Only the last code assigned on the line, 16, is reported.
    EXPECT_EQ(r.err, std::vector<std::string>{"TEST.BAS (1): ERROR: 16"});
  }
}

TEST(Diagnostics, MessageTextsComeFromTheMessageFile) {
  ScratchFolder dir;
  std::string messages;
  // 105 numbered texts, each padded with 80 dots so every line is longer than the part of a
  // message that is kept.
  for (int k = 1; k <= 105; ++k) messages += "text " + std::to_string(k) + std::string(80, '.') + "\r\n";
  dir.write("prog/ky_dod16.txt", messages);
  dir.write("TEST.bas", "X = 5\r\n");
  // The third argument points the run at prog/, where the message file was written.
  dir.run({"TEST"}, {}, (dir.path() / "prog").string() + "/");
  auto err = readLines((dir.path() / "TEST.ERR").string());
  ASSERT_TRUE(err);
  // A message keeps its first 70 characters: "text 17" plus 63 dots.
  std::string text17 = ("text 17" + std::string(80, '.')).substr(0, 70);
  EXPECT_EQ(err->back(), "TEST.BAS (1): ERROR: " + text17 + ": X (column 1), an assignment begins with LET");
  CompilerState s;
  ASSERT_TRUE(LoadMessageTable(s, (dir.path() / "prog/ky_dod16.txt").string()));
  // Only 100 entries are kept although the file has 105 lines.
  EXPECT_EQ(s.MessageTable.size(), 100u);
  EXPECT_FALSE(LoadMessageTable(s, (dir.path() / "none.txt").string()));
  // After the failed load, Message gives only the number, so the table loaded before is not used.
  EXPECT_EQ(Message(s, 44), "44");
}

TEST(Directives, WriteTheirAssemblerLines) {
  ScratchFolder dir;
  auto r = dir.compile({"$LRANGE 0,100", "$LIST P=16F84 REM x", "$OLDVAR", "$LST2COD", "CLRWDT"});
  ASSERT_EQ(r.result, 0) << r.console;
  // $OLDVAR and $LST2COD keep their source comments (counts 3 and 4). The REM after $LIST is
  // upper-cased and becomes a ; comment on the LIST line.
  std::vector<std::string> want = {"          LRANGE 0,100", "          LIST P=16F84 ;REM X",
                                   ";         $OLDVAR",      SourceComment(3, "$OLDVAR"),
                                   "          LIST LST2COD", SourceComment(4, "$LST2COD")};
  // Only the first six lines of src are compared; CLRWDT is looked for among the code lines
  // instead.
  std::vector<std::string> head(r.src.begin(), r.src.begin() + 6);
  EXPECT_EQ(head, want);  // $LRANGE and $LIST drop their source comment
  auto code = CodeLines(r.src);
  EXPECT_TRUE(contains(code, "          CLRWDT"));
}

TEST(Directives, ObjectListLinesAreWrittenOnce) {
  ScratchFolder dir;
  auto r = dir.compile({"$/M_OBJ", "$LIST /M_OBJ", "$LIST OBJ2HEX"});
  ASSERT_EQ(r.result, 0);
  // $/M_OBJ and $LIST /M_OBJ ask for the same LIST line, and it is written once; $LIST OBJ2HEX
  // writes no LIST line at all.
  EXPECT_EQ(std::count(r.src.begin(), r.src.end(), "          LIST /M_OBJ"), 1);
  EXPECT_EQ(std::count(r.src.begin(), r.src.end(), "          LIST OBJ2HEX"), 0);
}

TEST(Directives, OperandCountsAreChecked) {
  struct Case {
    const char* line;
    int result;
  };
  // Each of these directives takes exactly one operand, so none or two fail. $70 is accepted like
  // 70, a non-number such as XX fails, and $DEBUG passes with no operand.
  const Case cases[] = {{"$OSCCON 70", 0}, {"$OSCCON $70", 0}, {"$OSCCON", 1},     {"$OSCCON 1,2", 1},
                        {"$VCFG 3", 0},    {"$VCFG", 1},       {"$DBGLOFFS 1", 0}, {"$DBGLOFFS", 1},
                        {"$DEBUG", 0},     {"$OSCCON XX", 1}};
  for (const Case& c : cases) {
    ScratchFolder dir;
    EXPECT_EQ(dir.compile({c.line}).result, c.result) << c.line;
  }
}

}  // namespace
}  // namespace ky::compiler

namespace ky::compiler {
namespace {

// Gives HIGH a one-instruction body (bsf on the operand up to the first blank), so its lines
// produce code.
void fakeHigh(CompilerState& s, const std::string& ops) {
  EmitInstruction(s, "bsf", ops.substr(0, ops.find(' ')));
}

TEST(SideFiles, DebugRecordsSymbolListAndSymbolFile) {
  FakeGenerators fakes({{"HIGH", fakeHigh}});
  ScratchFolder dir;
  auto r = dir.compile(
      {"DEFINE MAXV = 1000 AS CONST", "DEFINE LED = RB 3", "LOOP: HIGH RB.0", "HIGH RB.1", "REM no code"});
  ASSERT_EQ(r.result, 0) << r.console;
  auto dbg = readLines((dir.path() / "TEST.DBG").string());
  ASSERT_TRUE(dbg);
  ASSERT_GE(dbg->size(), 3u + 255u);
  // One record per source line with code: the first carries its label, the second $$* in its
  // place, and the REM line gets none.
  EXPECT_EQ((*dbg)[0], "LOOP\\LOOP:    HIGH RB.0");
  EXPECT_EQ((*dbg)[1], "$$*\\         HIGH RB.1");
  // After the SYMBOLE line come the constants and variables, then dot lines filling a fixed block
  // of 255.
  EXPECT_EQ((*dbg)[2], "SYMBOLE");
  EXPECT_EQ((*dbg)[3], "1000=MAXV");
  EXPECT_EQ((*dbg)[4], "B0~6,3=LED");
  EXPECT_EQ((*dbg)[5], "........");
  // 2 code records + SYMBOLE + 255 symbol slots = 258 lines, whatever the number of symbols.
  EXPECT_EQ(dbg->size(), 3u + 255u);
  auto tds = readLines((dir.path() / "TEST.tds").string());
  ASSERT_TRUE(tds);
  // The constant is marked C with its value; the pin variable carries its resolved address.
  EXPECT_EQ(*tds, (std::vector<std::string>{"MAXV~C~1000", "LED~B0~6,3"}));
}

TEST(SideFiles, NoSymbolFileAfterAFailedCompilation) {
  ScratchFolder dir;
  // NOSUCH fails, and no tds file is left behind.
  auto r = dir.compile({"NOSUCH"});
  EXPECT_EQ(r.result, 1);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "TEST.tds"));
}

}  // namespace
}  // namespace ky::compiler
