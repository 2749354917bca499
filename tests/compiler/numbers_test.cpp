// The conversion statements: their errors, the code they write around the shared decimal
// routines, and the routines' labels on both core classes. What the digits come out as is
// proven by the simulated runs (tests/sim/numbers_*.bas).
#include <gtest/gtest.h>

#include <algorithm>

#include "compiler/runtime/library.h"
#include "compiler/statements/numbers/numbers.h"
#include "test_util.h"

namespace ky::compiler {
namespace {

using test::compileStatements;
using test::I;

// ARR is a five-byte destination, HI at A0h lies in bank 1 of the 16F877A, and FAR at 120h lies
// beyond it; the table accepts HI as a BINTOBCD destination and refuses FAR with 34.
const std::vector<std::string> kDeclarations = {
    "DEFINE BV = AUTO",      "DEFINE WV = AUTO AS WORD", "DEFINE DV = AUTO AS DWORD",
    "DEFINE ARR = AUTO (5)", "DEFINE HI = $A0",          "DEFINE FAR = $120",
};

// arith32 puts DEFINE ARITH32 = AUTO at the front; BINTOBCD DV ARR compiles with it and gives 62
// without it.
struct ErrorCase {
  const char* statement;
  int error;
  bool arith32 = true;
};

class ConversionErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ConversionErrors, StatementGivesItsError) {
  const ErrorCase& c = GetParam();
  std::vector<std::string> before;
  std::vector<std::string> lines = kDeclarations;
  if (c.arith32) lines.insert(lines.begin(), "DEFINE ARITH32 = AUTO");
  lines.push_back(c.statement);
  EXPECT_EQ(compileStatements("16F877A", lines).error, c.error) << c.statement;
}

// clang-format off
const ErrorCase kErrorCases[] = {
    {"CONASC BV ARR", 0},
    {"CONDEZ WV ARR", 0},
    {"BINTOBCD DV ARR", 0},
    {"BINTOBCD BV HI", 0},
    {"BINTOBCD WV 252", 0},
    {"CONASC BV", 14},
    {"CONDEC BV ARR WV", 14},
    {"BINTOBCD WV", 14},
    {"CONASC DV ARR", 12},
    {"BINTODEC DV ARR", 12},
    {"CONASC BV 12", 12},
    {"CONDEZ BV WV", 12},
    {"BINTOBCD WV 253", 34},
    {"BINTOBCD WV FAR", 34},
    {"BINTOBCD DV ARR", 62, false},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, ConversionErrors, ::testing::ValuesIn(kErrorCases));

TEST(ConversionCode, ConDezOfAWordMasksAllFiveDigitsAndStoresTheUnitsFirst) {
  auto r = compileStatements("16F84", {"DEFINE WV = AUTO AS WORD", "DEFINE ARR = AUTO (5)", "CONDEZ WV ARR"});
  ASSERT_EQ(r.error, 0);
  // WV's low byte (12) goes to ARG1+1 and its high byte to ARG1 before $$LCDDEZ; each of the five
  // digit registers is masked with 0fH, then ARG5, the units, lands in ARR at 14 and ARG3 lands at
  // 14+4.
  std::vector<std::string> want = {
      I("movf", "12,W"),     I("movwf", "ARG1+1"),  I("movf", "12+1,W"),  I("movwf", "ARG1"),
      I("call", "$$LCDDEZ"), I("movlw", "0fH"),     I("andwf", "ARG5"),   I("andwf", "ARG4+1"),
      I("andwf", "ARG4"),    I("andwf", "ARG3"),    I("andwf", "ARG3+1"), I("movf", "ARG5,W"),
      I("movwf", "14"),      I("movf", "ARG4+1,W"), I("movwf", "14+1"),   I("movf", "ARG4,W"),
      I("movwf", "14+2"),    I("movf", "ARG3+1,W"), I("movwf", "14+3"),   I("movf", "ARG3,W"),
      I("movwf", "14+4"),
  };
  // The whole code is compared, so any added or reordered instruction fails the test.
  EXPECT_EQ(r.code, want);
}

// A bank-1 destination is reached through fsr with its full address, the top byte first.
TEST(ConversionCode, BinToBcdPointsFsrAtTheTopByteOfABankOneDestination) {
  auto r = compileStatements("16F877A", {"DEFINE BV = AUTO", "DEFINE HI = $A0", "BINTOBCD BV HI"});
  ASSERT_EQ(r.error, 0);
  auto at = std::find(r.code.begin(), r.code.end(), I("call", "$$B2BCD3"));
  ASSERT_NE(at, r.code.end());
  ASSERT_GE(at - r.code.begin(), 2);
  // HI is A0h = 160, and fsr gets 160 + 1 = 161, the top byte of the destination.
  EXPECT_EQ(*(at - 2), I("movlw", "161"));
  EXPECT_EQ(*(at - 1), I("movwf", "fsr"));
}

// True when a line begins with label followed by a space, so "$$LCDDZ_" does not match a longer
// label that merely starts with it.
bool hasLabel(const std::vector<std::string>& lines, const std::string& label) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.rfind(label + " ", 0) == 0; });
}

// 12-bit cores call the routines through jump stubs; the BCD entries bring their shared core.
TEST(ConversionRoutines, TwelveBitCoresReachTheDigitRoutinesThroughStubs) {
  auto r = compileStatements("16C54",
                             {"DEFINE BV = AUTO", "DEFINE OUTB = $1A", "CONASC BV OUTB", "BINTOBCD BV OUTB"});
  ASSERT_EQ(r.error, 0);
  EXPECT_TRUE(std::find(r.library.begin(), r.library.end(), "$$LCDDEZ  goto      $$LCDDZ_") !=
              r.library.end());
  EXPECT_TRUE(hasLabel(r.library, "$$LCDDZ_"));
  EXPECT_TRUE(hasLabel(r.library, "$$B2BCD3"));
  EXPECT_TRUE(hasLabel(r.library, "$$B2BCDC"));
  // A byte source calls $$B2BCD3, as in the 16F877A test above, and $$B2BCD1 must not be brought
  // into the library.
  EXPECT_FALSE(hasLabel(r.library, "$$B2BCD1"));
}

// NBLK keeps the routine's size (the program-word estimate) but ends it before the blanking.
TEST(ConversionRoutines, NoBlankingEndsTheDecimalRoutineBeforeTheBlanks) {
  CompilerState s;
  RegisterStatementFamilies();
  s.Out.open("unused");
  FamilyState<DecimalFormat>(s).keepLeadingZeros = false;
  // Writes the routine straight into s, without compiling a program, with blanking on because
  // leading zeros are not kept.
  FindRoutine(Routine::LcdDecimal)->write(s);
  std::vector<std::string> blanking = s.Out.lines();
  CompilerState t;
  t.Out.open("unused");
  FamilyState<DecimalFormat>(t).keepLeadingZeros = true;
  FindRoutine(Routine::LcdDecimal)->write(t);
  std::vector<std::string> keeping = t.Out.lines();
  // Equal sizes let an index found in keeping be used on blanking.
  ASSERT_EQ(blanking.size(), keeping.size());
  auto zdb = std::find_if(keeping.begin(), keeping.end(),
                          [](const std::string& l) { return l.rfind("$$LCDDZB", 0) == 0; });
  ASSERT_NE(zdb, keeping.begin());
  // With zeros kept, a retlw 0 two lines before $$LCDDZB ends the routine; the blanking version
  // has another line at that index.
  EXPECT_EQ(*(zdb - 2), I("retlw", "0"));
  EXPECT_NE(blanking[zdb - 2 - keeping.begin()], I("retlw", "0"));
}

}  // namespace
}  // namespace ky::compiler
