// Code of assignments and expressions on a 14-bit core (16F84: XX at 12, YY at 13, WW at 14/15,
// BUF at 16..19), the errors of the statements, and name resolution of the token list.
#include <gtest/gtest.h>

#include "compiler/core/tokens.h"
#include "compiler/statements/expressions.h"
#include "stmt_util.h"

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
        CodeCase{"IncrementInPlace", {"LET XX = XX + 1"}, join({I("movlw", "1"), I("addwf", "12")}, kCarryPlus)},
        CodeCase{"NoCarryCheckAfterCcoff", {"$CCOFF", "LET XX = XX + 1"}, {I("movlw", "1"), I("addwf", "12")}},
        CodeCase{"FoldedConstants", {"LET XX = 5 AND 3"}, {I("movlw", "1"), I("movwf", "12")}},
        CodeCase{"ByteMinusConstant",
                 {"LET XX = YY - 7"},
                 join({I("movlw", "7"), I("subwf", "13,w"), I("movwf", "12")}, kCarryMinus)},
        CodeCase{"ConstantMinusByte",
                 {"LET XX = 7 - YY"},
                 join({I("movf", "13,W"), I("sublw", "7"), I("movwf", "12")}, kCarryMinus)},
        CodeCase{"OrOfTwoBytes", {"LET XX = YY OR XX"}, {I("movf", "12,W"), I("iorwf", "13,w"), I("movwf", "12")}},
        CodeCase{"WordConstant", {"LET WW = 256"}, {I("movlw", "0"), I("movwf", "14"), I("movlw", "1"), I("movwf", "14+1")}},
        CodeCase{"ZeroWord", {"LET WW = 0"}, {I("clrf", "14"), I("clrf", "14+1")}},
        CodeCase{"ByteFromWord", {"LET XX = WW"}, {I("movf", "14,W"), I("movwf", "12")}},
        CodeCase{"WordFromByte", {"LET WW = XX"}, {I("movf", "12,W"), I("movwf", "14"), I("clrf", "14+1")}},
        CodeCase{"WordDestinationWidensFirstOperation",
                 {"LET WW = XX + 1"},
                 {I("movf", "12,W"), I("movwf", "ARG0"), I("clrf", "ARG0+1"), I("movlw", "1"), I("movwf", "ARG1"),
                  I("clrf", "ARG1+1"), I("call", "$$ADD16"), I("movf", "ERG,W"), I("movwf", "14"),
                  I("movf", "ERG+1,W"), I("movwf", "14+1")}},
        CodeCase{"WideConstantMakesSixteenBits",
                 {"LET XX = 300 - 100"},
                 {I("movlw", "44"), I("movwf", "ARG0"), I("movlw", "1"), I("movwf", "ARG0+1"), I("movlw", "100"),
                  I("movwf", "ARG1"), I("clrf", "ARG1+1"), I("call", "$$SUB16"), I("movf", "ERG,W"),
                  I("movwf", "12")}},
        CodeCase{"ValueListIntoArray",
                 {"LET BUF(2) = 1, 2, 3"},
                 {I("movlw", "1"), I("movwf", "16+02H"), I("movlw", "2"), I("movwf", "16+03H"), I("movlw", "3"),
                  I("movwf", "16+04H")}},
        CodeCase{"ArrayElementByVariable",
                 {"LET XX = BUF(YY)"},
                 {I("movf", "13,W"), I("movwf", "fsr"), I("movlw", "16"), I("addwf", "fsr"),
                  I("movf", "indirect,W"), I("movwf", "12")}},
        CodeCase{"IncWord", {"INC WW"}, {I("incf", "14"), I("btfsc", "status,2"), I("incf", "14+1")}},
        CodeCase{"DecWord", {"DEC WW"}, {I("decf", "14"), I("incf", "14,w"), I("btfsc", "status,2"), I("decf", "14+1")}},
        CodeCase{"ErrReadsFlags", {"ERR XX"}, {I("movf", "ERR_,W"), I("movwf", "12")}},
        CodeCase{"ErrSetsFlags", {"ERR 128"}, {I("movlw", "128"), I("movwf", "ERR_")}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AssignmentCode, BankedWordIncrementJumpsOverTheBankSelection) {
  test::StatementRun r = test::compileStatements("16F877A", {"DEFINE WB = $A0 AS WORD", "INC WB"});
  ASSERT_EQ(r.error, 0);
  std::vector<std::string> want = {I("bsf", "status,5"), I("incf", "32"), I("bcf", "status,5"),
                                   I("jnz", "$_IDC0"),   I("bsf", "status,5"), I("incf", "32+1"),
                                   I("bcf", "status,5"), "$_IDC0"};
  EXPECT_EQ(r.code, want);
}

TEST(AssignmentCode, SixteenBitOperationsBringTheirRoutines) {
  test::StatementRun r = test::compileStatements("16F84", program({"LET WW = WW * YY"}));
  ASSERT_EQ(r.error, 0);
  for (const char* label : {"$$MLY16", "$$SETUP", "$$ADD16"})
    EXPECT_NE(std::find(r.library.begin(), r.library.end(), label), r.library.end()) << label;
  EXPECT_EQ(std::find(r.library.begin(), r.library.end(), "$$DIV16"), r.library.end());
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

INSTANTIATE_TEST_SUITE_P(
    Statements, AssignmentErrors,
    ::testing::Values(ErrorCase{"LET XX = 300", 61}, ErrorCase{"LET WW = 70000", 61},
                      ErrorCase{"LET XX = 250 + 10", 16}, ErrorCase{"LET XX = Q + 1", 17},
                      ErrorCase{"LET XX = NOPE", 20}, ErrorCase{"LET XX", 17}, ErrorCase{"LET XX = XX +", 17},
                      ErrorCase{"INC 5", 17}, ErrorCase{"LET XX = BUF(YY) + 1", 14},
                      ErrorCase{"LET BUF(XX) = BUF(1)", 47}, ErrorCase{"LET XX = 70000 + 1", 62},
                      ErrorCase{"LET XX = %102", 17}, ErrorCase{"LET XX = YY + 1 (", 46},
                      ErrorCase{"LET 5 = XX", 12}, ErrorCase{"LET BUF(WW) = 1", 46},
                      ErrorCase{"LET BUF(1) = 1 2 3 4 5 6 7 8 9 10 11", 14}));

// Name resolution on its own: a 14-bit device with ports A and B.
class Resolution : public ::testing::Test {
 protected:
  Resolution() {
    m_s.Device.DeviceName = "16F84";
    m_s.Device.Ports = {"RA5", "RB8", "", "", ""};
    m_s.Symbols = {{"LED", "B0~6,3", 6, 'B', 0}, {"COUNT", "B0~12", 12, 'B', 0}, {"PORTB", "X0~6", 0, 0, 0},
                   {"STATUS", "X0~3", 0, 0, 0}, {"ZERO", "X0~3,2", 0, 0, 0}};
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
      {"RB.3 ", {"RB", "3"}},           {"RB 3 ", {"RB", "3"}},          {"LED ", {"RB", "3"}},
      {"COUNT ", {"B0~12"}},            {"$FF ", {"255"}},                {"$FFFFFFFF ", {"4294967295"}},
      {"%10000000 ", {"128"}},          {"\"A\" ", {"65"}},              {"PORTB ", {"RB"}},
      {"STATUS ZERO ", {"X0~3", "3", "2"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resolve(c.text), c.tokens) << c.text;
    EXPECT_EQ(m_s.ErrorCode, 0) << c.text;
  }
}

TEST_F(Resolution, Errors) {
  const ErrorCase cases[] = {{"12AB ", 17}, {"X ", 17},  {"RD ", 11}, {"RB.9 ", 19},
                             {"( 1 ) ", 46}, {"NOPE ", 20}, {"%12 ", 17}};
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
