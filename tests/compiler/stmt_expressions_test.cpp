// Code of assignments and expressions on a 14-bit core (16F84: XX at 12, YY at 13, WW at 14/15,
// BUF at 16..19), the errors of the statements, and name resolution of the token list.
#include <gtest/gtest.h>

#include "compiler/core/tokens.h"
#include "compiler/statements/arithmetic/assign.h"
#include "compiler/statements/expressions.h"
#include "test_util.h"

namespace ky::compiler {
namespace {

using test::I;

const std::vector<std::string> kDefines = {"DEFINE XX = AUTO", "DEFINE YY = AUTO", "DEFINE WW = AUTO AS WORD",
                                           "DEFINE BUF = AUTO (4)"};

std::vector<std::string> program(std::vector<std::string> body) {
  std::vector<std::string> lines = kDefines;
  lines.insert(lines.end(), body.begin(), body.end());
  return lines;
}

const std::vector<std::string> kCarryPlus = {I("bcf", "ERR_,7"), I("btfsc", "status,0"), I("bsf", "ERR_,7")};
const std::vector<std::string> kCarryMinus = {I("bcf", "ERR_,7"), I("btfss", "status,0"), I("bsf", "ERR_,7")};

std::vector<std::string> join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct CodeCase {
  const char* name;
  std::vector<std::string> body;
  std::vector<std::string> code;
};

class AssignmentCode : public ::testing::TestWithParam<CodeCase> {};

TEST_P(AssignmentCode, Lines) {
  const CodeCase& c = GetParam();
  test::StatementRun r = test::compileStatements("16F84", program(c.body));
  ASSERT_EQ(r.error, 0);
  EXPECT_EQ(r.code, c.code);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, AssignmentCode,
    ::testing::Values(
        // bit 7 of ERR_ follows an inline sum only in a program that reads it
        CodeCase{"IncrementInPlace", {"LET XX = XX + 1"}, {I("movlw", "1"), I("addwf", "12")}},
        CodeCase{"IncrementInPlaceFlagRead",
                 {"LET XX = XX + 1", "ERR YY"},
                 join(join({I("movlw", "1"), I("addwf", "12")}, kCarryPlus),
                      {I("movf", "ERR_,W"), I("movwf", "13")})},
        CodeCase{
            "NoCarryCheckAfterCcoff", {"$CCOFF", "LET XX = XX + 1"}, {I("movlw", "1"), I("addwf", "12")}},
        CodeCase{"FoldedConstants", {"LET XX = 5 AND 3"}, {I("movlw", "1"), I("movwf", "12")}},
        CodeCase{"ByteMinusConstant",
                 {"LET XX = YY - 7"},
                 {I("movlw", "7"), I("subwf", "13,w"), I("movwf", "12")}},
        CodeCase{"ConstantMinusByte",
                 {"LET XX = 7 - YY", "ERR YY"},
                 join(join({I("movf", "13,W"), I("sublw", "7"), I("movwf", "12")}, kCarryMinus),
                      {I("movf", "ERR_,W"), I("movwf", "13")})},
        CodeCase{
            "OrOfTwoBytes", {"LET XX = YY OR XX"}, {I("movf", "12,W"), I("iorwf", "13,w"), I("movwf", "12")}},
        CodeCase{"WordConstant",
                 {"LET WW = 256"},
                 {I("movlw", "0"), I("movwf", "14"), I("movlw", "1"), I("movwf", "14+1")}},
        CodeCase{"ZeroWord", {"LET WW = 0"}, {I("clrf", "14"), I("clrf", "14+1")}},
        CodeCase{"ByteFromWord", {"LET XX = WW"}, {I("movf", "14,W"), I("movwf", "12")}},
        CodeCase{"WordFromByte", {"LET WW = XX"}, {I("movf", "12,W"), I("movwf", "14"), I("clrf", "14+1")}},
        CodeCase{"WordDestinationWidensFirstOperation",
                 {"LET WW = XX AND 1"},
                 {I("movf", "12,W"), I("movwf", "ARG0"), I("clrf", "ARG0+1"), I("movlw", "1"),
                  I("movwf", "ARG1"), I("clrf", "ARG1+1"), I("call", "$$AND"), I("movf", "ERG,W"),
                  I("movwf", "14"), I("movf", "ERG+1,W"), I("movwf", "14+1")}},
        // a word sum of two operands is formed in the destination, ERR_ bit 7 set from the carry
        CodeCase{"WordSumFormedInDestination",
                 {"LET WW = XX + 1"},
                 {I("movf", "12,W"), I("movwf", "14"), I("clrf", "14+1"), I("movlw", "1"), I("addwf", "14"),
                  I("movlw", "0"), I("btfsc", "status,0"), I("movlw", "1"), I("addwf", "14+1")}},
        CodeCase{"WideConstantMakesSixteenBits",
                 {"LET XX = 300 - 100"},
                 {I("movlw", "44"), I("movwf", "ARG0"), I("movlw", "1"), I("movwf", "ARG0+1"),
                  I("movlw", "100"), I("movwf", "ARG1"), I("clrf", "ARG1+1"), I("call", "$$SUB16"),
                  I("movf", "ERG,W"), I("movwf", "12")}},
        CodeCase{"ValueListIntoArray",
                 {"LET BUF(2) = 1, 2, 3"},
                 {I("movlw", "1"), I("movwf", "16+02H"), I("movlw", "2"), I("movwf", "16+03H"),
                  I("movlw", "3"), I("movwf", "16+04H")}},
        CodeCase{"ArrayElementByVariable",
                 {"LET XX = BUF(YY)"},
                 {I("movf", "13,W"), I("movwf", "fsr"), I("movlw", "16"), I("addwf", "fsr"),
                  I("movf", "indirect,W"), I("movwf", "12")}},
        CodeCase{"IncWord", {"INC WW"}, {I("incf", "14"), I("btfsc", "status,2"), I("incf", "14+1")}},
        CodeCase{"DecWord",
                 {"DEC WW"},
                 {I("decf", "14"), I("incf", "14,w"), I("btfsc", "status,2"), I("decf", "14+1")}},
        CodeCase{"ErrReadsFlags", {"ERR XX"}, {I("movf", "ERR_,W"), I("movwf", "12")}},
        CodeCase{"ErrSetsFlags", {"ERR 128"}, {I("movlw", "128"), I("movwf", "ERR_")}}),
    [](const auto& info) { return std::string(info.param.name); });

// Bank 1 stays selected over the jump (which reads only STATUS) and up to the end of the program.
TEST(AssignmentCode, BankedWordIncrementJumpsOverTheBankSelection) {
  test::StatementRun r = test::compileStatements("16F877A", {"DEFINE WB = $A0 AS WORD", "INC WB"});
  ASSERT_EQ(r.error, 0);
  std::vector<std::string> want = {I("bsf", "status,5"), I("incf", "32"), I("jnz", "$_IDC0"),
                                   I("incf", "32+1"), "$_IDC0"};
  EXPECT_EQ(r.code, want);
}

TEST(AssignmentCode, SixteenBitOperationsBringTheirRoutines) {
  // the full product, needed where ERR is read, adds through $$ADD16 in the loop it shares with
  // the division; the low half alone needs neither
  auto has = [](const test::StatementRun& r, const char* label) {
    return std::find(r.library.begin(), r.library.end(), label) != r.library.end();
  };
  test::StatementRun full = test::compileStatements("16F84", program({"LET WW = WW * YY", "ERR XX"}));
  ASSERT_EQ(full.error, 0);
  for (const char* label : {"$$MLY16", "$$SETUP", "$$ADD16"}) EXPECT_TRUE(has(full, label)) << label;
  EXPECT_FALSE(has(full, "$$DIV16"));
  test::StatementRun low = test::compileStatements("16F84", program({"LET WW = WW * YY"}));
  ASSERT_EQ(low.error, 0);
  EXPECT_TRUE(has(low, "$$MLY16"));
  for (const char* label : {"$$SETUP", "$$ADD16", "$$DIV16"}) EXPECT_FALSE(has(low, label)) << label;
}

// Arrays above bank 1: IRP on a 14-bit core, the FSR bank bits on a 12-bit core.
TEST(AssignmentCode, ArrayElementsInUpperBanks) {
  test::StatementRun mid =
      test::compileStatements("16F877A", {"DEFINE YY = AUTO", "DEFINE BIG = $110", "LET BIG(YY) = 1"});
  ASSERT_EQ(mid.error, 0);
  std::vector<std::string> want = {I("bsf", "status,7"),   I("movf", "32,W"),   I("movwf", "fsr"),
                                   I("movlw", "16"),       I("addwf", "fsr"),   I("movlw", "1"),
                                   I("movwf", "indirect"), I("bcf", "status,7")};
  EXPECT_EQ(mid.code, want);

  // a 12-bit AUTO array starts at a bank's 10h, where element 0 is addressed: PAD takes bank 1
  // and BUF bank 2
  test::StatementRun base =
      test::compileStatements("16C57", {"DEFINE YY = AUTO", "DEFINE PAD = AUTO (7)", "DEFINE BUF = AUTO (4)",
                                        "LET BUF(YY) = 5", "LET BUF(2) = 6", "LET BUF(16) = 7"});
  EXPECT_EQ(base.error, 46);  // 16 is past the bank's sixteen registers
  base = test::compileStatements("16C57", {"DEFINE YY = AUTO", "DEFINE PAD = AUTO (7)",
                                           "DEFINE BUF = AUTO (4)", "LET BUF(YY) = 5", "LET BUF(2) = 6"});
  ASSERT_EQ(base.error, 0);
  want = {I("movf", "24,W"), I("andlw", "0FH"), I("iorlw", "10H"),      I("movwf", "fsr"),
          I("movlw", "5"),   I("bsf", "fsr,6"), I("movwf", "indirect"), I("bcf", "fsr,6"),
          I("movlw", "6"),   I("bsf", "fsr,6"), I("movwf", "12H"),      I("bcf", "fsr,6")};
  EXPECT_EQ(base.code, want);
}

// On a 12-bit core element 0 is always the bank's 10h: an array defined at 31h would write its
// element 0 over the byte at 30h, so only a start at 10h of a bank is taken.
TEST(AssignmentCode, TwelveBitArrayDefinedOffTheBanks10hIsRefused) {
  struct Case {
    const char* define;
    int error;
  };
  const Case cases[] = {{"DEFINE ARR = $30", 0}, {"DEFINE ARR = $31", 46}, {"DEFINE ARR = $3F", 46}};
  for (const Case& c : cases) {
    for (const char* use : {"LET ARR(YY) = 1", "LET YY = ARR(2)"}) {
      test::StatementRun r = test::compileStatements("12F509", {"DEFINE YY = AUTO", c.define, use});
      EXPECT_EQ(r.error, c.error) << c.define << " / " << use;
    }
  }
}

// An array spanning banks 1 to 3 of a 12-bit core (bank 4): the index computation leaves the FSR
// banked, so every value is read before the bits are set or after they are cleared. No DEFINE
// places an array there, so the statement starts from resolved tokens: ZZ at 18h, YY at 19h and
// WW at 1Ah (bank-0 registers the banked FSR would redirect), the array at B4~16.
std::vector<std::string> spanningAssignment(const std::vector<std::string>& tokens) {
  CompilerState s;
  s.Pass = 2;
  s.FrameWritten = true;
  s.Device.DeviceName = "16C57";
  s.Out.open("unused");
  s.Keyword = "LET";
  for (size_t k = 0; k < tokens.size(); ++k) s.Tokens[k + 1] = tokens[k];
  s.TokenCount = static_cast<int>(tokens.size());
  GenerateAssignment(s);
  EXPECT_EQ(s.ErrorCode, 0);
  return s.Out.lines();
}

const std::vector<std::string> kSpanningIndex = {I("rlf", "25,w"),   I("movwf", "ARG1"), I("movlw", "20H"),
                                                 I("addwf", "ARG1"), I("movlw", "0E0H"), I("andwf", "ARG1"),
                                                 I("movf", "25,W"),  I("andlw", "0FH"),  I("iorwf", "ARG1,w"),
                                                 I("andlw", "6FH"),  I("iorlw", "10H"),  I("movwf", "fsr")};
const std::vector<std::string> kBitsCleared = {I("bcf", "fsr,5"), I("bcf", "fsr,6")};

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

struct SpanningCase {
  const char* name;
  std::vector<std::string> tokens;
  std::vector<std::string> code;
};

class SpanningArray : public ::testing::TestWithParam<SpanningCase> {};

TEST_P(SpanningArray, Lines) { EXPECT_EQ(spanningAssignment(GetParam().tokens), GetParam().code); }

INSTANTIATE_TEST_SUITE_P(
    AssignmentCode, SpanningArray,
    ::testing::Values(
        SpanningCase{"VariableIntoElement",
                     {"B4~16", "(", "B0~25", ")", "=", "B0~24"},
                     joined({{I("movf", "24,W"), I("movwf", "ARG1+1")},
                             kSpanningIndex,
                             {I("movf", "ARG1+1,W"), I("movwf", "indirect")},
                             kBitsCleared})},
        SpanningCase{"ConstantIntoElement",
                     {"B4~16", "(", "B0~25", ")", "=", "7"},
                     joined({kSpanningIndex, {I("movlw", "7"), I("movwf", "indirect")}, kBitsCleared})},
        SpanningCase{"ElementIntoByte",
                     {"B0~24", "=", "B4~16", "(", "B0~25", ")"},
                     joined({kSpanningIndex, {I("movf", "indirect,W")}, kBitsCleared, {I("movwf", "24")}})},
        SpanningCase{"ElementIntoWord",
                     {"W0~26", "=", "B4~16", "(", "B0~25", ")"},
                     joined({kSpanningIndex,
                             {I("movf", "indirect,W")},
                             kBitsCleared,
                             {I("movwf", "26"), I("clrf", "26+1")}})},
        SpanningCase{"ValueListCrossesIntoTheNextBank",
                     {"B4~16", "(", "B0~25", ")", "=", "7", "B0~24"},
                     joined({kSpanningIndex,
                             {I("movlw", "7"), I("movwf", "indirect"), I("incf", "fsr"), I("movlw", "10H"),
                              I("btfss", "fsr,4"), I("addwf", "fsr"), I("movf", "fsr,W"), I("movwf", "ARG1")},
                             kBitsCleared,
                             {I("movf", "24,W"), I("movwf", "ARG1+1"), I("movf", "ARG1,W"), I("movwf", "fsr"),
                              I("movf", "ARG1+1,W"), I("movwf", "indirect")},
                             kBitsCleared})}),
    [](const auto& info) { return std::string(info.param.name); });

// An expression is computed into ERG before the FSR is banked.
TEST(AssignmentCode, SpanningElementTakesAnExpressionAfterItIsComputed) {
  std::vector<std::string> code = spanningAssignment({"B4~16", "(", "B0~25", ")", "=", "B0~24", "+", "1"});
  std::vector<std::string> tail =
      joined({kSpanningIndex, {I("movf", "ERG,W"), I("movwf", "indirect")}, kBitsCleared});
  ASSERT_GT(code.size(), tail.size());
  EXPECT_EQ(std::vector<std::string>(code.end() - static_cast<long>(tail.size()), code.end()), tail);
  EXPECT_EQ(std::count(code.begin(), code.end(), I("movwf", "fsr")), 1);
}

struct ErrorCase {
  const char* line;
  int error;
};

class AssignmentErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(AssignmentErrors, Number) {
  test::StatementRun r = test::compileStatements("16F84", program({GetParam().line}));
  EXPECT_EQ(r.error, GetParam().error) << GetParam().line;
}

INSTANTIATE_TEST_SUITE_P(Statements, AssignmentErrors,
                         ::testing::Values(ErrorCase{"LET XX = 300", 61}, ErrorCase{"LET WW = 70000", 61},
                                           ErrorCase{"LET XX = 250 + 10", 16},
                                           ErrorCase{"LET XX = Q + 1", 17}, ErrorCase{"LET XX = NOPE", 20},
                                           ErrorCase{"LET XX", 17}, ErrorCase{"LET XX = XX +", 17},
                                           ErrorCase{"INC 5", 17}, ErrorCase{"LET XX = BUF(YY) + 1", 14},
                                           ErrorCase{"LET BUF(XX) = BUF(1)", 47},
                                           ErrorCase{"LET XX = 70000 + 1", 62},
                                           ErrorCase{"LET XX = %102", 17}, ErrorCase{"LET XX = YY + 1 (", 46},
                                           ErrorCase{"LET 5 = XX", 12}, ErrorCase{"LET BUF(WW) = 1", 46},
                                           ErrorCase{"LET BUF(1) = 1 2 3 4 5 6 7 8 9 10 11", 14}));

// A double-word operation that needs a runtime routine reaches it through the ARITH32 work area:
// without the DEFINE the program must be refused here, not by the assembler's undefined arith32.
TEST(DoubleWordRoutines, NeedTheArith32WorkArea) {
  for (const char* line : {"LET DD = DD + DD", "LET DD = DD * 3", "LET DD = XX - DD"}) {
    std::vector<std::string> body = {"DEFINE DD = AUTO AS DWORD", line};
    EXPECT_EQ(test::compileStatements("16F84", program(body)).error, 62) << line;
    body.insert(body.begin(), "DEFINE ARITH32 = AUTO");
    EXPECT_EQ(test::compileStatements("16F84", program(body)).error, 0) << line;
  }
  // the inline forms need no work area
  EXPECT_EQ(test::compileStatements("16F84", program({"DEFINE DD = AUTO AS DWORD", "LET DD = DD + 1"})).error,
            0);
}

// Name resolution on its own: a 14-bit device with ports A and B.
class Resolution : public ::testing::Test {
 protected:
  Resolution() {
    m_s.Device.DeviceName = "16F84";
    m_s.Device.Ports = {"RA5", "RB8", "", "", ""};
    m_s.Symbols = {{"LED", "B0~6,3", 6, 'B', 0},
                   {"COUNT", "B0~12", 12, 'B', 0},
                   {"PORTB", "X0~6", 0, 0, 0},
                   {"STATUS", "X0~3", 0, 0, 0},
                   {"ZERO", "X0~3,2", 0, 0, 0}};
    m_s.Keyword = "HIGH";
  }
  std::vector<std::string> resolve(const std::string& text) {
    m_s.ErrorCode = 0;
    SplitStatement(m_s, text);
    ResolveStatementNames(m_s);
    return {m_s.Tokens.begin() + 1, m_s.Tokens.begin() + 1 + m_s.TokenCount};
  }
  CompilerState m_s;
};

TEST_F(Resolution, TokensBecomeOperands) {
  struct Case {
    const char* text;
    std::vector<std::string> tokens;
  };
  const Case cases[] = {
      {"RB.3 ", {"RB", "3"}},  {"RB 3 ", {"RB", "3"}},
      {"LED ", {"RB", "3"}},   {"COUNT ", {"B0~12"}},
      {"$FF ", {"255"}},       {"$FFFFFFFF ", {"4294967295"}},
      {"%10000000 ", {"128"}}, {"\"A\" ", {"65"}},
      {"PORTB ", {"RB"}},      {"STATUS ZERO ", {"X0~3", "3", "2"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resolve(c.text), c.tokens) << c.text;
    EXPECT_EQ(m_s.ErrorCode, 0) << c.text;
  }
}

TEST_F(Resolution, Errors) {
  const ErrorCase cases[] = {{"12AB ", 17}, {"X ", 17},   {"RD ", 11},  {"RB.9 ", 19},  {"( 1 ) ", 46},
                             {"NOPE ", 20}, {"%12 ", 17}, {"@IX ", 20}, {"#LIMIT ", 20}};
  for (const ErrorCase& c : cases) {
    resolve(c.line);
    EXPECT_EQ(m_s.ErrorCode, c.error) << c.line;
  }
}

TEST_F(Resolution, ParenthesesBelongToLet) {
  m_s.Keyword = "LET";
  EXPECT_EQ(resolve("COUNT ( 1 ) = 2 "), (std::vector<std::string>{"B0~12", "(", "1", ")", "=", "2"}));
  EXPECT_EQ(m_s.ErrorCode, 0);
}

}  // namespace
}  // namespace ky::compiler
