// Code of FOR/NEXT, GOSUB/RETURN with and without the stub table, ON GOTO/GOSUB and END, the
// 32-bit routines against their catalogue word counts, and the errors of the flow statements.
#include <gtest/gtest.h>

#include "compiler/core/state.h"
#include "compiler/runtime/library.h"
#include "test_util.h"

namespace ky::compiler {
namespace {

using test::I;

// On the 16F84 these AUTO variables land at XX 12, YY 13, WW 14..15 and W2 16..17, which is where
// the expected code addresses them. On the 12F508, XX lands at 23.
const std::vector<std::string> kDefines = {"DEFINE XX = AUTO", "DEFINE YY = AUTO", "DEFINE WW = AUTO AS WORD",
                                           "DEFINE W2 = AUTO AS WORD"};

// Prefixes every test body with the four DEFINEs, so the variables have fixed addresses in every
// case.
std::vector<std::string> program(std::vector<std::string> body) {
  std::vector<std::string> lines = kDefines;
  lines.insert(lines.end(), body.begin(), body.end());
  return lines;
}

// Shared tail of a byte loop whose end is in ARG4. It loads the old counter, increments it, then
// subtracts the old value from ARG4, so the loop repeats while the value before the increment
// differs from the end.
const std::vector<std::string> kByteTest = {I("movf", "12,W"), I("incf", "12"), I("subwf", "ARG4,w"),
                                            I("jnz", "$_FOR0")};

// Joins the vectors in the order given, so a case can put its own lines in front of kByteTest.
std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// name becomes the test-name suffix, body is compiled after the DEFINEs, and code is the exact
// main-program listing built with I.
struct FlowCase {
  const char* name;
  const char* device;
  std::vector<std::string> body;
  std::vector<std::string> code;
};

class FlowCode : public ::testing::TestWithParam<FlowCase> {};

// The error must be 0 before comparing, so a failed compile stops the test instead of showing a
// misleading code difference.
TEST_P(FlowCode, Lines) {
  const FlowCase& c = GetParam();
  test::StatementRun r = test::compileStatements(c.device, program(c.body));
  ASSERT_EQ(r.error, 0);
  EXPECT_EQ(r.code, c.code);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Forms, FlowCode,
    ::testing::Values(
        // a constant end is compared as a literal: ARG4 is not loaded on every pass
        FlowCase{"ForConstantLimit", "16F84", {"FOR XX = 1 TO 10", "INC YY", "NEXT XX"},
                 {I("movlw", "1"), I("movwf", "12"), "$_FOR0", I("incf", "13"), I("movf", "12,W"), I("incf", "12"),
                  I("sublw", "10"), I("jnz", "$_FOR0")}},
        FlowCase{"ForWordConstantLimit", "16F84", {"FOR WW = 1 TO 1000", "NEXT WW"},
                 {I("movlw", "1"), I("movwf", "14"), I("clrf", "14+1"), "$_FOR0", I("incf", "14"),
                  I("btfsc", "status,2"), I("incf", "14+1"), I("movlw", "233"), I("xorwf", "14,w"),
                  I("jnz", "$_FOR0"), I("movlw", "3"), I("xorwf", "14+1,w"), I("jnz", "$_FOR0")}},
        FlowCase{"ForConstantLimitOnTwelveBitCoreUsesArg4", "12F508", {"FOR XX = 1 TO 10", "NEXT XX"},
                 {I("movlw", "1"), I("movwf", "23"), "$_FOR0", I("movlw", "10"), I("movwf", "ARG4"),
                  I("movf", "23,W"), I("incf", "23"), I("subwf", "ARG4,w"), I("jnz", "$_FOR0")}},
        FlowCase{"ForVariableLimitMinusOne", "16F84", {"FOR XX = 0 TO YY - 1", "NEXT XX"},
                 concat({{I("clrf", "12"), "$_FOR0", I("movlw", "1"), I("subwf", "13,w"), I("movwf", "ARG4")},
                         kByteTest})},
        FlowCase{"ForConstantLimitTakesItsOffset", "16F84", {"FOR XX = 0 TO 10 - 1", "NEXT XX"},
                 {I("clrf", "12"), "$_FOR0", I("movf", "12,W"), I("incf", "12"), I("sublw", "9"),
                  I("jnz", "$_FOR0")}},
        FlowCase{"ForComputedLimit", "16F84", {"FOR XX = 1 TO YY + XX + 1", "NEXT XX"},
                 concat({{I("movlw", "1"), I("movwf", "12"), I("movf", "13,W"), I("movwf", "ARG0"),
                          I("movf", "12,W"), I("movwf", "ARG1"), I("addwf", "ERG"), I("movlw", "1"),
                          I("movwf", "ARG1"), I("addwf", "ERG"), I("movf", "ERG,W"), I("movwf", "18"), "$_FOR0", I("movf", "18,W"),
                          I("movwf", "ARG4")},
                         kByteTest})},
        FlowCase{"ForWordWithWordLimitPlusOffset", "16F84", {"FOR WW = 0 TO W2 + 300", "NEXT WW"},
                 {I("clrf", "14"), I("clrf", "14+1"), "$_FOR0", I("clrf", "ARG5"), I("movlw", "44"),
                  I("addwf", "16,w"), I("movwf", "ARG4"), I("btfsc", "status,0"), I("incf", "ARG5"),
                  I("movlw", "1"), I("addwf", "16+1,w"), I("movwf", "ARG4+1"), I("btfsc", "ARG5,0"),
                  I("incf", "ARG4+1"), I("movf", "14,W"), I("xorwf", "ARG4,w"), I("movwf", "ARG5"),
                  I("movf", "14+1,W"), I("xorwf", "ARG4+1,w"), I("iorwf", "ARG5"), I("incf", "14"),
                  I("btfsc", "status,2"), I("incf", "14+1"), I("movf", "ARG5,f"), I("jnz", "$_FOR0")}},
        FlowCase{"GosubOnOnePage", "16F84", {"GOSUB SUB1", "SUB1:", "RETURN"},
                 {I("call", "SUB1"), "SUB1", I("retlw", "0")}},
        FlowCase{"GosubOnPagedDevice", "16F877A", {"GOSUB SUB1", "SUB1:", "RETURN"},
                 {I("call", "$\xB0SUB1"), "SUB1", I("goto", "$$RETSUBS")}},
        FlowCase{"GosubCounted", "16F84", {"$GSUBCNT", "GOSUB SUB1", "SUB1:", "RETURN"},
                 {I("incf", "ERR_"), I("call", "SUB1"), "SUB1", I("decf", "ERR_"), I("retlw", "0")}},
        FlowCase{"TwelveBitGosubCallsItsStub", "12F508", {"GOSUB SUB1", "SUB1:", "RETURN"},
                 {I("call", "$\xB0SUB1"), "SUB1", I("retlw", "0")}},
        FlowCase{"OnGoto", "16F84", {"L1:", "L2:", "ON XX GOTO L1, L2"},
                 {"L1", "L2", I("movf", "12,W"), I("iorlw", "0"), I("jz", "L1"), I("xorlw", "1"), I("jz", "L2")}},
        FlowCase{"OnGosub", "16F84", {"ON XX GOSUB S1", "S1:", "RETURN"},
                 {I("movf", "12,W"), I("iorlw", "0"), I("jnz", "$_ON0"),
                  I("call", "S1"), I("goto", "$_ON0X"), "$_ON0", "$_ON0X", "S1", I("retlw", "0")}},
        FlowCase{"End", "16F84", {"END"},
                 {"$_END0", I("movlw", "$_END1 & 255"), I("movwf", "ERG"), I("movlw", "$_END1>>8"),
                  I("movwf", "ERG+1"), I("movlw", "255"), I("bsf", "status,5"), I("movwf", "option_r"),
                  I("bcf", "status,5"), I("sleep"), "$_END1", I("goto", "$_END0")}},
        // sleep takes no access flag: "sleep ,A" is not an instruction
        FlowCase{"EndOnEighteenSeries", "18F452", {"END"},
                 {"$_END0", I("sleep"), "$_END1", I("goto", "$_END0")}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(FlowCode, StubTableListsEveryTargetOnce) {
  // SUBA is called twice, so the test checks that its stub is written only once.
  test::StatementRun r = test::compileStatements(
      "16F877A", {"GOSUB SUBA", "GOSUB SUBB", "GOSUB SUBA", "SUBA:", "SUBB:", "RETURN"});
  ASSERT_EQ(r.error, 0);
  // The stubs follow the shared $$RETSUBS return line in the runtime block.
  auto at = std::find(r.library.begin(), r.library.end(), "$$RETSUBS retlw     0");
  ASSERT_NE(at, r.library.end());
  std::vector<std::string> stubs;  // the table may end the runtime block
  // Collects consecutive lines that carry the stub prefix. The loop also stops at the end of the
  // block, because nothing need follow the table.
  for (++at; at != r.library.end() && at->starts_with("$\xB0"); ++at) stubs.push_back(*at);
  // Exactly one stub per target: SUBA's second call adds no line.
  EXPECT_EQ(stubs, (std::vector<std::string>{"$\xB0SUBA            goto      SUBA",
                                             "$\xB0SUBB            goto      SUBB"}));
}

// error is the 1-based line of the message text in ky_dod16.txt, as compileStatements reads it.
struct FlowError {
  std::vector<std::string> body;
  int error;
};

class FlowErrors : public ::testing::TestWithParam<FlowError> {};

// Prints the first body line on failure, to tell the cases apart.
TEST_P(FlowErrors, Number) {
  test::StatementRun r = test::compileStatements("16F84", program(GetParam().body));
  EXPECT_EQ(r.error, GetParam().error) << GetParam().body.front();
}

// Opens depth FOR loops on the same variable and closes them with depth NEXTs. Eighteen levels
// give error 5.
std::vector<std::string> nestedLoops(int depth) {
  std::vector<std::string> body;
  for (int i = 0; i < depth; ++i) body.push_back("FOR XX = 1 TO 2");
  for (int i = 0; i < depth; ++i) body.push_back("NEXT XX");
  return body;
}

// Each body shows the input behind its number. A NEXT on the wrong variable gives 6, and a lone
// NEXT gives 7. A FOR without TO gives 4, and 300 on a byte counter gives 24. An unclosed FOR
// gives 73, and a multiplied end gives 12. A stray token gives 17, and an unknown label gives 20.
INSTANTIATE_TEST_SUITE_P(Statements, FlowErrors,
                         ::testing::Values(FlowError{{"FOR XX = 1 TO 2", "NEXT YY"}, 6},
                                           FlowError{{"NEXT XX"}, 7}, FlowError{{"FOR XX = 1", "NEXT XX"}, 4},
                                           FlowError{{"FOR XX = 1 TO 300", "NEXT XX"}, 24},
                                           FlowError{{"FOR XX = 1 TO 2"}, 73}, FlowError{nestedLoops(18), 5},
                                           FlowError{{"FOR XX = 1 TO YY * 2", "NEXT XX"}, 12},
                                           FlowError{{"FOR XX = 1 TO YY + 1 2", "NEXT XX"}, 17},
                                           FlowError{{"ON XX LET YY"}, 17}, FlowError{{"GOTO NOWHERE"}, 20},
                                           FlowError{{"GOSUB NOWHERE"}, 20}));

}  // namespace
}  // namespace ky::compiler
