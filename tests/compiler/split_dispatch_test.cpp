/*
 * Tests for SplitLine, which divides a line into labels, keyword and operand text, for
 * UpperOutsideQuotes, and for Dispatch, which routes a statement to its generator and adds
 * interrupt guard, watchdog clear and debug single-step code around it. The Dispatch tests install
 * the small generators of kStandIns through FakeGenerators. Each of them emits one instruction,
 * writes a marker line or sets one CompilerState flag, so anything else in the listing comes from
 * Dispatch. Rejected lines are checked through the last .ERR line.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "compiler/core/dispatch.h"
#include "compiler/core/emit.h"
#include "test_util.h"

namespace ky::compiler {
namespace {

using test::CodeLines;
using test::FakeGenerators;
using test::ScratchFolder;

// keyword and rest are the expected Keyword and LineText, labels are the expected LabelTable names
// in order, and error is the expected ErrorCode.
struct SplitCase {
  const char* text;
  const char* keyword;
  const char* rest;
  std::vector<std::string> labels;
  int error = 0;
};

class SplitLineCases : public ::testing::TestWithParam<SplitCase> {};

// The labels are read back from LabelTable, and the cases expect them recorded while Pass is 1.
TEST_P(SplitLineCases, FindsLabelsKeywordAndOperands) {
  const SplitCase& c = GetParam();
  CompilerState s;
  s.Pass = 1;
  SplitLine(s, c.text);
  EXPECT_EQ(s.Keyword, c.keyword);
  EXPECT_EQ(s.LineText, c.rest);
  std::vector<std::string> labels;
  for (const Label& l : s.LabelTable) labels.push_back(l.name);
  EXPECT_EQ(labels, c.labels);
  EXPECT_EQ(s.ErrorCode, c.error);
}

// LineText keeps a trailing blank. Without a blank after the colon, "LOOP:GOTO" stays one keyword
// and defines no label. Empty or blank lines give keyword "KEIN". The long name with "=" gives
// "KEIN", but with a following REM the keyword is empty. A 19-character label sets error 63 yet is
// still recorded, while 16 characters pass.
INSTANTIATE_TEST_SUITE_P(
    Lines, SplitLineCases,
    ::testing::Values(SplitCase{"LOOP: GOTO LOOP", "GOTO", "LOOP ", {"LOOP"}},
                      SplitCase{"A: B: END", "END", "", {"A", "B"}},
                      SplitCase{"START:  GOTO START", "GOTO", "START ", {"START"}},
                      SplitCase{"", "KEIN", "", {}}, SplitCase{"     ", "KEIN", "", {}},
                      SplitCase{"ONLY:", "KEIN", "", {"ONLY"}},
                      SplitCase{"LOOP:GOTO LOOP", "LOOP:GOTO", "LOOP ", {}},
                      SplitCase{"X = 5", "X", "= 5 ", {}},
                      SplitCase{"LONGVARIABLE_NAME=5", "KEIN", "LONGVARIABLE_NAME=5 ", {}},
                      SplitCase{"LONGVARIABLE_NAME=5 REM X", "", "LONGVARIABLE_NAME=5 REM X ", {}},
                      SplitCase{"VERYLONGLABELNAME12: END", "END", "", {"VERYLONGLABELNAME12"}, 63},
                      SplitCase{"SIXTEENCHARLABEL: END", "END", "", {"SIXTEENCHARLABEL"}, 0}));

// Letters outside double quotes are uppercased, and the text inside quotes keeps its case.
TEST(UpperCase, LeavesStringsAlone) {
  EXPECT_EQ(UpperOutsideQuotes("print \"Hi\" ,x"), "PRINT \"Hi\" ,X");
  EXPECT_EQ(UpperOutsideQuotes("a\xE4z"), "A\xE4Z");  // bytes above 127 stay as they are
}

// --- dispatch around statements, with stand-in generators ---------------------------------

std::string trimmed(const std::string& t) {
  size_t e = t.find_last_not_of(' ');
  return e == std::string::npos ? std::string() : t.substr(0, e + 1);
}
// Goes through EmitInstruction, so the output has the same column layout as real generated lines.
void fakeBsf(CompilerState& s, const std::string& ops) { EmitInstruction(s, "bsf", trimmed(ops)); }
void fakeBcf(CompilerState& s, const std::string& ops) { EmitInstruction(s, "bcf", trimmed(ops)); }
void fakeInterrupt(CompilerState& s, const std::string&) { s.InterruptsUsed = true; }
void fakeNothing(CompilerState&, const std::string&) {}
void fakeWatchdog(CompilerState& s, const std::string&) { s.WatchdogOn = true; }
void fakeTwelveBit(CompilerState& s, const std::string&) { s.Device.DeviceName = "12F508"; }
// Writes the dispatched keyword, so a test can see which table row handled a prefixed keyword.
void fakeNamed(CompilerState& s, const std::string&) { WriteSrcLine(s, "GENERATOR " + s.Keyword); }
void fakeAssign(CompilerState& s, const std::string& ops) {
  EmitInstruction(s, "movlw", trimmed(ops));
  WriteSrcLine(s, "ASSIGN " + s.Keyword);
}
// IF ... THEN statement: dispatches the statement after THEN as the IF generator will.
void fakeIf(CompilerState& s, const std::string& ops) {
  // For "A = 1 THEN X = 5 ", rest is "X = 5 ", Keyword becomes "X" and LineText "= 5 ". Dispatch
  // then runs again with its second argument set to true.
  std::string rest = ops.substr(ops.find("THEN ") + 5);
  size_t blank = rest.find(' ');
  s.Keyword = rest.substr(0, blank);
  s.LineText = rest.substr(blank + 1);
  Dispatch(s, true);
}

// kAssignment is the row for assignments. I2CINIT shares fakeBsf, so the debug test can find its
// bsf line.
const std::map<std::string, Generator> kStandIns = {
    {"HIGH", fakeBsf},        {"SET", fakeBsf},        {"RES", fakeBcf},         {"INTERRUPT", fakeInterrupt},
    {"INTPROC", fakeNothing}, {"INTEND", fakeNothing}, {"CONFIG", fakeWatchdog}, {"DEFINE", fakeTwelveBit},
    {"EEDATA", fakeNamed},    {"CONF", fakeNamed},     {"IF", fakeIf},           {kAssignment, fakeAssign},
    {"I2CINIT", fakeBsf}};

TEST(Dispatch, InterruptGuardBracketsMainProgramStatementsOnly) {
  FakeGenerators fakes(kStandIns);
  ScratchFolder dir;
  auto r = dir.compile({"HIGH RB.0", "SET GIE", "RES INTCON,7", "INTERRUPT", "INTPROC", "HIGH RB.1", "INTEND",
                        "IF A = 1 THEN X = 5"});
  ASSERT_EQ(r.result, 0) << r.console;
  EXPECT_TRUE(test::MatchesGolden(r.src, "interrupt_guard.src"));
  // the statement before the INTERRUPT line is bracketed too: the flag comes from pass 1
  auto code = CodeLines(r.src);
  // Expected order: bcf GIE, the statement, btfsc ERR_,6, bsf GIE. GIE is set again only when bit
  // 6 of ERR_ is set.
  auto at = std::find(code.begin(), code.end(), "          bsf       RB.0");
  ASSERT_NE(at, code.end());
  EXPECT_EQ(*(at - 1), "          bcf       GIE");
  EXPECT_EQ(*(at + 1), "          btfsc     ERR_,6");
  EXPECT_EQ(*(at + 2), "          bsf       GIE");
  auto inside = std::find(code.begin(), code.end(), "          bsf       RB.1");
  ASSERT_NE(inside, code.end());
  // A statement between INTPROC and INTEND has neither the disable before it nor the conditional
  // re-enable after it.
  EXPECT_NE(*(inside - 1), "          bcf       GIE");
  EXPECT_NE(*(inside + 1), "          btfsc     ERR_,6");
}

// The DEFINE row switches the device to 12F508. After that no code line may mention GIE, even
// though INTERRUPT sets the flag.
TEST(Dispatch, NoGuardOnTwelveBitCoreDevices) {
  FakeGenerators fakes(kStandIns);
  ScratchFolder dir;
  auto r = dir.compile({"DEFINE DEVICE", "INTERRUPT", "HIGH RB.0"});
  ASSERT_EQ(r.result, 0);
  for (const auto& line : CodeLines(r.src)) EXPECT_EQ(line.find("GIE"), std::string::npos) << line;
}

// CONFIG turns WatchdogOn on. Each of the two HIGH statements is followed by clrwdt, while the
// REM, empty and label lines get none, giving a count of 2.
TEST(Dispatch, WatchdogClearedAfterEveryExecutableStatement) {
  FakeGenerators fakes(kStandIns);
  ScratchFolder dir;
  auto on = dir.compile({"CONFIG WDT_ON", "HIGH RB.0", "REM nothing", "", "HERE:", "HIGH RB.1"});
  ASSERT_EQ(on.result, 0);
  auto code = CodeLines(on.src);
  EXPECT_EQ(std::count(code.begin(), code.end(), "          clrwdt"), 2);
  auto first = std::find(code.begin(), code.end(), "          bsf       RB.0");
  ASSERT_NE(first, code.end());
  EXPECT_EQ(*(first + 1), "          clrwdt");

  // $WDTUSR stops the automatic clrwdt even with the watchdog on. The same folder is reused, and
  // the compile writes new outputs.
  auto user = dir.compile({"$WDTUSR", "CONFIG WDT_ON", "HIGH RB.0"});
  code = CodeLines(user.src);
  EXPECT_EQ(std::count(code.begin(), code.end(), "          clrwdt"), 0);
}

// Each prefixed keyword reaches fakeNamed exactly once. CONFIGX is handled by a row that writes a
// marker, not by the CONFIG row, whose generator writes nothing.
TEST(Dispatch, PrefixRowsTakeKeywordFamilies) {
  FakeGenerators fakes(kStandIns);
  ScratchFolder dir;
  auto r = dir.compile({"EEDATA2 1,2", "CONFIGX 5", "CONF3 1"});
  ASSERT_EQ(r.result, 0);
  auto code = CodeLines(r.src);
  EXPECT_EQ(std::count(code.begin(), code.end(), "GENERATOR EEDATA2"), 1);
  EXPECT_EQ(std::count(code.begin(), code.end(), "GENERATOR CONFIGX"), 1);
  EXPECT_EQ(std::count(code.begin(), code.end(), "GENERATOR CONF3"), 1);
}

// Under $DEBUG, the hook call $$_SSTEPy sits directly before the HIGH code, and its movlw $$ >> 8
// five lines up. I2CINIT gets no hook, so its bsf follows the previous statement directly.
TEST(Dispatch, SingleStepHookBeforeArmedStatementsInDebugMode) {
  FakeGenerators fakes(kStandIns);
  ScratchFolder dir;
  auto r = dir.compile({"$DEBUG", "HIGH RB.0", "I2CINIT RB.1"});
  ASSERT_EQ(r.result, 0) << r.console;
  auto code = CodeLines(r.src);
  auto high = std::find(code.begin(), code.end(), "          bsf       RB.0");
  // At least five lines must precede, so that high - 5 stays inside the vector.
  ASSERT_GE(high - code.begin(), 5);
  EXPECT_EQ(*(high - 5), "          movlw     $$ >> 8");
  EXPECT_EQ(*(high - 1), "          call      $$_SSTEPy");
  auto init = std::find(code.begin(), code.end(), "          bsf       RB.1");
  ASSERT_NE(init, code.end());
  EXPECT_EQ(*(init - 1), "          bsf       RB.0");  // I2CINIT does not arm the hook
}

struct RejectCase {
  std::vector<std::string> lines;
  int line;
  std::string about;  // what the error line names after its number
};

class RejectedLines : public ::testing::TestWithParam<RejectCase> {};

TEST_P(RejectedLines, AreSyntaxErrors) {
  // PULSOUT is registered with a null generator. The expected error is still 17, with its usage
  // text.
  FakeGenerators fakes({{"PULSOUT", nullptr}});
  ScratchFolder dir;
  auto r = dir.compile(GetParam().lines);
  EXPECT_EQ(r.result, 1);
  ASSERT_FALSE(r.err.empty());
  // An empty about means the error line ends right after the number 17.
  EXPECT_EQ(r.err.back(), "TEST.BAS (" + std::to_string(GetParam().line) + "): ERROR: 17" + GetParam().about);
}

// Covers an assignment without LET, which gets a hint, "LOOP:GOTO" taken as one word, the long
// name with REM, which names no keyword, and an unknown word.
INSTANTIATE_TEST_SUITE_P(
    Lines, RejectedLines,
    ::testing::Values(RejectCase{{"X = 5"}, 1, ": X (column 1), an assignment begins with LET"},
                      RejectCase{{"REM ok", "LOOP:GOTO LOOP"}, 2, ": LOOP:GOTO (column 1)"},
                      RejectCase{{"LONGVARIABLE_NAME=5 REM why"}, 1, ""},
                      RejectCase{{"NOSUCHWORD 1"}, 1, ": NOSUCHWORD (column 1)"},
                      // a statement whose generator is not there yet is never dropped silently
                      RejectCase{{"", "PULSOUT RB.0,10"},
                                 2,
                                 ": PULSOUT (column 1), expected PULSOUT port, bit, time [, L | H]"}));

// All of these lines give result 0. "LONGVARIABLE_NAME=5" alone compiles to nothing, while the
// same text followed by REM is rejected with error 17.
TEST(Dispatch, LinesWithoutStatementCompileToNothing) {
  ScratchFolder dir;
  auto r = dir.compile({"", "   ", "LONGVARIABLE_NAME=5", "ONLY:", "REM just a comment", "' too"});
  EXPECT_EQ(r.result, 0);
  auto code = CodeLines(r.src);
  // the label and the end of the program; nothing for the other lines
  EXPECT_NE(std::find(code.begin(), code.end(), "ONLY"), code.end());
  // The last code line is the END closing the program.
  EXPECT_EQ(code.back(), "          END");
}

}  // namespace
}  // namespace ky::compiler
