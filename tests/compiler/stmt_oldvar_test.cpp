// The letter-variable model of $OLDVAR: the device's VAR8/VAR16 letters are byte and word
// variables (A_, S_ ... of KY_DOD16.EQU), DEFINE keeps its text and names resolve through it.
#include <gtest/gtest.h>

#include "test_util.h"

namespace ky::compiler {
namespace {

using test::I;

struct OldVarCase {
  const char* name;
  const char* device;
  std::vector<std::string> lines;
  int error;
  std::vector<std::string> code;  // checked when there is no error
};

class OldVarCode : public ::testing::TestWithParam<OldVarCase> {};

TEST_P(OldVarCode, Lines) {
  const OldVarCase& c = GetParam();
  test::StatementRun r = test::compileStatements(c.device, c.lines, {"$OLDVAR"});
  ASSERT_EQ(r.error, c.error);
  if (c.error == 0) {
    EXPECT_EQ(r.code, c.code);
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Model, OldVarCode,
    ::testing::Values(
        OldVarCase{"ByteLetter", "16F84", {"LET A = 5"}, 0, {I("movlw", "5"), I("movwf", "A_")}},
        OldVarCase{"WordLetter", "16F84", {"LET S = 300"}, 0,
                   {I("movlw", "44"), I("movwf", "S_"), I("movlw", "1"), I("movwf", "S_+1")}},
        OldVarCase{"AliasOfLetter", "16F84", {"DEFINE COUNT = B", "LET COUNT = A + 1"}, 0,
                   {I("movlw", "1"), I("addwf", "A_,w"), I("movwf", "B_"), I("bcf", "ERR_,7"),
                    I("btfsc", "status,0"), I("bsf", "ERR_,7")}},
        OldVarCase{"AliasOfWordLetterWidens", "16F84", {"DEFINE TOTAL = S", "LET TOTAL = TOTAL + A"}, 0,
                   {I("movf", "S_,W"), I("movwf", "ARG0"), I("movf", "S_+1,W"), I("movwf", "ARG0+1"),
                    I("movf", "A_,W"), I("movwf", "ARG1"), I("clrf", "ARG1+1"), I("call", "$$ADD16"),
                    I("movf", "ERG,W"), I("movwf", "S_"), I("movf", "ERG+1,W"), I("movwf", "S_+1")}},
        OldVarCase{"AddressInBankOne", "16F84", {"DEFINE TR = $86", "LET TR = 0"}, 0,
                   {I("bsf", "status,5"), I("clrf", "6"), I("bcf", "status,5")}},
        OldVarCase{"DeviceRegister", "16F84", {"LET INTCON = 0"}, 0, {I("clrf", "11")}},
        OldVarCase{"BitOfPort", "16F84", {"DEFINE LED = RB 3", "IF LED = 1 THEN A = 7"}, 0,
                   {I("jnb", "RB,3,$_EL0"), I("movlw", "7"), I("movwf", "A_"), "$_EL0", "$_IF0"}},
        OldVarCase{"LetterOutsideTheLists", "16F84", {"LET Q = 1"}, 17, {}},
        OldVarCase{"LettersFollowTheDevice", "16C54", {"LET H = 1"}, 17, {}},
        OldVarCase{"UndefinedName", "16F84", {"LET NOPE = 1"}, 20, {}},
        OldVarCase{"AliasOfNothing", "16F84", {"DEFINE XY = NOPE", "LET XY = 1"}, 20, {}},
        // the letters take 0Ch..2Bh of the 16F84's block 0: the kept loop end goes behind them
        OldVarCase{"ComputedLoopEndPastTheLetters", "16F84", {"FOR A = 1 TO B + C", "NEXT A"}, 0,
                   {I("movlw", "1"), I("movwf", "A_"), I("movf", "B_,W"), I("movwf", "ARG0"), I("movf", "C_,W"),
                    I("movwf", "ARG1"), I("addwf", "ERG"), I("bcf", "ERR_,7"), I("btfsc", "status,0"),
                    I("bsf", "ERR_,7"), I("movf", "ERG,W"), I("movwf", "44"), "$_FOR0", I("movf", "44,W"),
                    I("movwf", "ARG4"), I("movf", "A_,W"), I("incf", "A_"), I("subwf", "ARG4,w"),
                    I("jnz", "$_FOR0")}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// What DEFINE accepts in the letter model: numbers in every notation (an offset moves them), names,
// ports with a bit; placement, kinds and offsets on names do not exist there and are refused.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    DefineForms, OldVarCode,
    ::testing::Values(
        OldVarCase{"HexAddressPlusOffset", "16F84", {"DEFINE TR = $85 + 1", "LET TR = 0"}, 0,
                   {I("bsf", "status,5"), I("clrf", "6"), I("bcf", "status,5")}},
        OldVarCase{"SuffixHexMinusOffset", "16F84", {"DEFINE CT = 0DH - 1", "LET CT = 1"}, 0,
                   {I("movlw", "1"), I("movwf", "12")}},
        OldVarCase{"BinaryAddressWithoutEquals", "16F84", {"DEFINE CT %1100", "LET CT = 1"}, 0,
                   {I("movlw", "1"), I("movwf", "12")}},
        OldVarCase{"BitOfLetter", "16F84", {"DEFINE FL = A 2", "IF FL = 1 THEN B = 7"}, 0,
                   {I("jnb", "A_,2,$_EL0"), I("movlw", "7"), I("movwf", "B_"), "$_EL0", "$_IF0"}},
        OldVarCase{"OffsetOnName", "16F84", {"DEFINE NX = B + 1"}, 56, {}},
        OldVarCase{"Auto", "16F84", {"DEFINE NX = AUTO"}, 56, {}},
        OldVarCase{"AutoArray", "16F84", {"DEFINE NX = AUTO (4)"}, 56, {}},
        OldVarCase{"Kind", "16F84", {"DEFINE NX = 5 AS CONST"}, 56, {}},
        OldVarCase{"BitPastSeven", "16F84", {"DEFINE LED = RB 8"}, 34, {}},
        OldVarCase{"BitName", "16F84", {"DEFINE LED = RB LOW"}, 34, {}},
        OldVarCase{"TooManyTokens", "16F84", {"DEFINE LED = RB 3 4"}, 34, {}},
        OldVarCase{"AddressBelowZero", "16F84", {"DEFINE NX = 0 - 1"}, 34, {}},
        OldVarCase{"NoValue", "16F84", {"DEFINE NX ="}, 35, {}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace ky::compiler
