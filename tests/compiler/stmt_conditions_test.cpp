// Code of IF ... THEN ... ELSE: bit test, zero test, inline byte comparison, general 8/16-bit
// comparison, the 12-bit core's general path, and the errors (16F84: XX 12, YY 13, WW 14/15).
#include <gtest/gtest.h>

#include <algorithm>

#include "test_util.h"

namespace ky::compiler {
namespace {

using test::I;

// The L1 label comes before the IF line, so the target of "GOTO L1" exists, and the IF is always
// the fifth line.
std::vector<std::string> withDefines(const std::string& line) {
  return {"DEFINE XX = AUTO", "DEFINE YY = AUTO", "DEFINE WW = AUTO AS WORD", "L1:", line};
}

// Comparison code and the jumps in front of the THEN statement "GOTO L1" and the labels.
std::vector<std::string> ending(std::vector<std::string> head, bool thenLabel) {
  // The label L1 comes first, then the condition code. $_TN0 is added only when thenLabel is true,
  // which the comparison forms need and the bit and zero tests do not. Then comes the goto of the
  // THEN statement, followed directly by $_EL0 and $_IF0, since there is no ELSE.
  std::vector<std::string> code = {"L1"};
  code.insert(code.end(), head.begin(), head.end());
  if (thenLabel) code.push_back("$_TN0");
  for (const std::string& l : {I("goto", "L1"), std::string("$_EL0"), std::string("$_IF0")})
    code.push_back(l);
  return code;
}

// name becomes the test name through the lambda of INSTANTIATE_TEST_SUITE_P, and device selects
// the core.
struct IfCase {
  const char* name;
  const char* device;
  const char* line;
  std::vector<std::string> code;
};

class IfCode : public ::testing::TestWithParam<IfCase> {};

// error is asserted to be 0 first, then the generated code is compared line for line.
TEST_P(IfCode, Lines) {
  const IfCase& c = GetParam();
  test::StatementRun r = test::compileStatements(c.device, withDefines(c.line));
  ASSERT_EQ(r.error, 0);
  EXPECT_EQ(r.code, c.code);
}

// After $$SUB16 the carry, bit 0 of status, is rebuilt from bit 7 of ERR_: cleared, then set if
// that bit is set.
const std::vector<std::string> kWideCarry = {I("call", "$$SUB16"), I("bcf", "status,0"), I("btfsc", "ERR_,7"),
                                             I("bsf", "status,0")};

std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The word zero test ORs both bytes of WW, 14 and 14+1. "RB.3" and "RB 3" are both accepted. For
// XX > YY, subwf gives XX-YY, and no carry or a zero result means else. For XX <= 5, no carry
// means XX < 5, which goes to then. 300 is 1*256+44, so the high byte is compared with 1, and the
// low byte with 44 only when the high bytes are equal. The 12-bit device places XX at 23 and YY at
// 24.
INSTANTIATE_TEST_SUITE_P(
    Forms, IfCode,
    ::testing::Values(
        IfCase{"ZeroTestByte", "16F84", "IF XX = 0 THEN GOTO L1",
               ending({I("movf", "12,W"), I("jnz", "$_EL0")}, false)},
        IfCase{"ZeroTestWord", "16F84", "IF WW <> 0 THEN GOTO L1",
               ending({I("movf", "14,W"), I("iorwf", "14+1,W"), I("jz", "$_EL0")}, false)},
        IfCase{"PortBitClear", "16F84", "IF RB.3 = 0 THEN GOTO L1", ending({I("jb", "RB,3,$_EL0")}, false)},
        IfCase{"PortBitSet", "16F84", "IF RB 3 = 1 THEN GOTO L1", ending({I("jnb", "RB,3,$_EL0")}, false)},
        IfCase{"InlineGreater", "16F84", "IF XX > YY THEN GOTO L1",
               ending({I("movf", "13,W"), I("subwf", "12,w"), I("jnc", "$_EL0"), I("jz", "$_EL0")}, true)},
        IfCase{"InlineAtMostConstant", "16F84", "IF XX <= 5 THEN GOTO L1",
               ending({I("movlw", "5"), I("subwf", "12,w"), I("jnc", "$_TN0"), I("jnz", "$_EL0")}, true)},
        IfCase{"InlineConstantLeft", "16F84", "IF 5 = XX THEN GOTO L1",
               ending({I("movf", "12,W"), I("sublw", "5"), I("jnz", "$_EL0")}, true)},
        IfCase{"GeneralByteWithExpression", "16F84", "IF XX < YY + 1 THEN GOTO L1",
               ending({I("movf", "13,W"), I("movwf", "ARG0"), I("movlw", "1"), I("movwf", "ARG1"),
                       I("addwf", "ERG"), I("movf", "12,W"), I("movwf", "ARG2"), I("movf", "ARG0,W"),
                       I("subwf", "ARG2"), I("jc", "$_EL0"), I("jz", "$_EL0")},
                      true)},
        // high bytes first, low bytes only when they are equal; no ERR read, so no flag update
        IfCase{"WordAtLeast", "16F84", "IF WW >= 300 THEN GOTO L1",
               ending({I("movf", "14+1,W"), I("sublw", "1"), I("jnz", "$_WC0"), I("movf", "14,W"),
                       I("sublw", "44"), "$_WC0", I("jnc", "$_TN0"), I("jnz", "$_EL0")},
                      true)},
        IfCase{
            "WordExpressionTakesTheRoutine", "16F84", "IF WW >= 300 + 0 THEN GOTO L1",
            ending(concat({{I("movlw", "44"), I("movwf", "ARG0"), I("movlw", "1"), I("movwf", "ARG0+1"),
                            I("clrf", "ARG1"), I("clrf", "ARG1+1"), I("call", "$$ADD16"), I("movf", "14,W"),
                            I("movwf", "ARG2"), I("movf", "14+1,W"), I("movwf", "ARG2+1"),
                            I("movf", "ARG2,W"), I("movwf", "ARG1"), I("movf", "ARG2+1,W"),
                            I("movwf", "ARG1+1")},
                           kWideCarry,
                           {I("movf", "ERG,W"), I("iorwf", "ERG+1,W"), I("jc", "$_TN0"), I("jnz", "$_EL0")}}),
                   true)},
        IfCase{"TwelveBitByteGoesThroughArg2", "12F508", "IF XX > YY THEN GOTO L1",
               ending({I("movf", "23,W"), I("movwf", "ARG2"), I("movf", "24,W"), I("movwf", "ARG0"),
                       I("movf", "ARG0,W"), I("subwf", "ARG2"), I("jnc", "$_EL0"), I("jz", "$_EL0")},
                      true)}),
    [](const auto& info) { return std::string(info.param.name); });

// $PLAINCODE keeps the routine form of a word comparison.
TEST(IfCode, PlainCodeComparesWordsThroughTheRoutine) {
  // The same comparison as WordAtLeast, with $PLAINCODE placed before all the defines.
  std::vector<std::string> lines = withDefines("IF WW >= 300 THEN GOTO L1");
  lines.insert(lines.begin(), "$PLAINCODE");
  test::StatementRun r = test::compileStatements("16F84", lines);
  ASSERT_EQ(r.error, 0);
  // Here WW goes to ARG2 first, 300 is loaded as 44 and 1 into ARG0, and ARG2 is then copied into
  // ARG1 ahead of the subtraction.
  EXPECT_EQ(
      r.code,
      ending(concat({{I("movf", "14,W"), I("movwf", "ARG2"), I("movf", "14+1,W"), I("movwf", "ARG2+1"),
                      I("movlw", "44"), I("movwf", "ARG0"), I("movlw", "1"), I("movwf", "ARG0+1"),
                      I("movf", "ARG2,W"), I("movwf", "ARG1"), I("movf", "ARG2+1,W"), I("movwf", "ARG1+1")},
                     kWideCarry,
                     {I("movf", "ERG,W"), I("iorwf", "ERG+1,W"), I("jc", "$_TN0"), I("jnz", "$_EL0")}}),
             true));
}

// For XX < 10, XX-10 is computed. A carry or a zero result goes to else. The THEN part stores 1
// into YY at 13 and jumps over the ELSE part to $_IF0.
TEST(IfCode, AssignmentsWithoutLetOnBothSides) {
  test::StatementRun r = test::compileStatements(
      "16F84", {"DEFINE XX = AUTO", "DEFINE YY = AUTO", "IF XX < 10 THEN YY = 1 ELSE YY = 2"});
  ASSERT_EQ(r.error, 0);
  std::vector<std::string> want = {I("movlw", "10"), I("subwf", "12,w"), I("jc", "$_EL0"), I("jz", "$_EL0"),
                                   "$_TN0",          I("movlw", "1"),    I("movwf", "13"), I("goto", "$_IF0"),
                                   "$_EL0",          I("movlw", "2"),    I("movwf", "13"), "$_IF0"};
  EXPECT_EQ(r.code, want);
}

// With a multiplication or division on both sides the left value waits where the right side's
// routines cannot reach it: the 32-bit work area, else ARG4, which a loop's computed limit no longer
// occupies.
struct KeptLeft {
  const char* name;
  // These lines follow the two defines and the L1: label.
  std::vector<std::string> lines;
  int error;
  const char* kept;  // the register the left value is stored in first
};

class IfKeepsLeftValue : public ::testing::TestWithParam<KeptLeft> {};

TEST_P(IfKeepsLeftValue, Where) {
  const KeptLeft& c = GetParam();
  std::vector<std::string> lines = {"DEFINE XX = AUTO", "DEFINE YY = AUTO", "L1:"};
  lines.insert(lines.end(), c.lines.begin(), c.lines.end());
  test::StatementRun r = test::compileStatements("16F84", lines);
  ASSERT_EQ(r.error, c.error);
  // Cases that expect an error stop here, before any register is looked up.
  if (c.error) return;
  // Gives the index of the first matching line, or code.size() when there is none.
  auto at = [&](const std::string& l) { return std::find(r.code.begin(), r.code.end(), l) - r.code.begin(); };
  std::string kept = c.kept;
  // stored after the left product, fetched into ARG2 after the right one
  long store = at(I("movwf", kept)), fetch = at(I("movf", kept + ",W"));
  // The last call $$MLY16 is the right side's product. The reverse iterator's base() minus one
  // turns it into a forward index.
  long secondCall =
      std::find(r.code.rbegin(), r.code.rend(), I("call", "$$MLY16")).base() - r.code.begin() - 1;
  EXPECT_LT(store, secondCall);
  EXPECT_GT(fetch, secondCall);
  // The fetch must be found before fetch + 1 is read.
  EXPECT_LT(fetch, static_cast<long>(r.code.size()));
  EXPECT_EQ(r.code[fetch + 1], I("movwf", "ARG2"));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Conditions, IfKeepsLeftValue,
    ::testing::Values(
        KeptLeft{"FreeLoopRegister", {"IF XX * 3 = YY * 2 THEN GOTO L1"}, 0, "ARG4"},
        KeptLeft{"WorkArea", {"DEFINE ARITH32 = AUTO", "IF XX * 3 = YY * 2 THEN GOTO L1"}, 0, "arith32"},
        KeptLeft{"LoopWithPlainLimit", {"FOR XX = 1 TO 5", "IF XX * 3 = YY * 2 THEN GOTO L1", "NEXT XX"}, 0, "ARG4"},
        KeptLeft{"LoopWithComputedLimit",
                 {"FOR XX = 1 TO YY + XX", "IF XX * 3 = YY * 2 THEN GOTO L1", "NEXT XX"}, 0, "ARG4"},
        KeptLeft{"LoopWithComputedLimitAndWorkArea",
                 {"DEFINE ARITH32 = AUTO", "FOR XX = 1 TO YY + XX", "IF XX * 3 = YY * 2 THEN GOTO L1", "NEXT XX"},
                 0, "arith32"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

struct IfError {
  const char* line;
  int error;
};

class IfErrors : public ::testing::TestWithParam<IfError> {};

// Every case compiles on 16F84 after the same defines as IfCode.
TEST_P(IfErrors, Number) {
  test::StatementRun r = test::compileStatements("16F84", withDefines(GetParam().line));
  EXPECT_EQ(r.error, GetParam().error) << GetParam().line;
}

// Cases: a missing comparison gives 17, nothing after THEN 15, an empty condition 14, "=<" 17, a
// bit compared with 2 gives 19, and with < gives 17. A byte against 300 gives 16, a word against
// 70000 gives 34, and an undefined label or variable gives 20. With 300 assigned into a byte in
// THEN, the expected error is 61.
INSTANTIATE_TEST_SUITE_P(
    Conditions, IfErrors,
    ::testing::Values(IfError{"IF XX THEN GOTO L1", 17}, IfError{"IF XX = 1 THEN", 15}, IfError{"IF ", 14},
                      IfError{"IF XX =< 1 THEN GOTO L1", 17}, IfError{"IF RB.3 = 2 THEN GOTO L1", 19},
                      IfError{"IF RB.3 < 1 THEN GOTO L1", 17}, IfError{"IF XX > 300 THEN GOTO L1", 16},
                      IfError{"IF WW > 70000 THEN GOTO L1", 34}, IfError{"IF XX = 1 THEN GOTO NOWHERE", 20},
                      IfError{"IF NOPE = 1 THEN XX = 1", 20}, IfError{"IF NOPE = 1 THEN XX = 300", 61}));

}  // namespace
}  // namespace ky::compiler
