// The serial statements: every error and warning, the choice between the UART and the software
// routines, the rate set-up of the UART, the bit counts and the 12-bit continuation lines. What
// goes over the wire is proven by the simulated runs (tests/sim/serial_*.bas, uart_*.bas,
// print_*.bas).
#include <gtest/gtest.h>

#include <algorithm>

#include "compiler/runtime/library.h"
#include "compiler/statements/serial/serial.h"
#include "test_util.h"

namespace ky::compiler {
namespace {

using test::compileStatements;
using test::I;

const std::vector<std::string> kDeclarations = {
    "DEFINE ARITH32 = AUTO",
    "DEFINE BV = AUTO",
    "DEFINE WV = AUTO AS WORD",
    "DEFINE DV = AUTO AS DWORD",
};

struct ErrorCase {
  const char* device;
  const char* xtal;
  const char* statement;
  int error;
};

class SerialErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(SerialErrors, StatementGivesItsError) {
  const ErrorCase& c = GetParam();
  std::vector<std::string> lines = kDeclarations;
  lines.push_back(std::string("XTAL ") + c.xtal);
  lines.push_back(c.statement);
  EXPECT_EQ(compileStatements(c.device, lines).error, c.error) << c.device << ": " << c.statement;
}

const ErrorCase kErrorCases[] = {
    {"16F84", "4", "SEROUT RB,0,9600,65,BV", 0},
    {"16F84", "4", "SEROUT RB,0,9600", 14},
    {"16F84", "4", "SEROUT RB,0,0,65", 14},
    {"16F84", "4", "SEROUT RB,0,BV,65", 14},  // a baud is a constant or a word
    {"16F84", "4", "SEROUT RB,0,WV,65", 0},
    {"16F84", "4", "SEROUT RB,0,9600,WV", 16},
    {"16F84", "4", "SEROUT RB,0,9600,256", 16},
    {"16F84", "4", "SEROUT RB,8,9600,65", 10},
    {"16F84", "4", "SEROUT RB,0,19200,65", 18},  // 7 inner passes
    {"16F84", "20", "SEROUT RB,0,19200,65", 0},
    {"16F84", "20", "SEROUT RB,0,300,65", 0},  // 32 outer passes
    {"16F84", "20", "SEROUT RB,0,10,65", 18},  // more than 255 outer passes
    {"12F509", "4", "SEROUT GP_,0,9600,65", 0},
    {"12F509", "4", "SEROUT GP_,0,19200,65", 18},
    {"16F84", "4", "SERIN RB,1,9600,BV,WV", 36},
    {"16F84", "4", "SERIN RB,1,9600,65", 36},
    {"16F84", "4", "SERIN RB,1,9600,TIMEOUT WV,BV", 16},
    {"16F84", "4", "SERIN RB,1,9600,TIMEOUT 256,BV", 16},
    {"16F84", "4", "SERIN RB,1,9600,TIMEOUT = BV,BV", 0},
    {"16F84", "4", "SERIN RB,1,9600,(\"OK\",13),BV", 0},
    {"16F84", "4", "SERIN RB,1,9600,(WV),BV", 16},
    {"16F84", "4", "SERIN RB,1,9600,(13,BV", 17},
    {"16F84", "4", "SERIN RB,1,9600", 14},
    {"16F877A", "4", "SERIN RC,7,9600,TIMEOUT 5,BV", 34},  // the UART does not time out
    {"16F877A", "4", "SERIN RC,7,9600,INT,BV", 0},
    {"16F877A", "20", "SEROUT RC,6,300,65", 34},  // SPBRG would be 1040
    {"16F877A", "4", "SETBAUD 9600", 0},
    {"16F877A", "4", "SETBAUD", 14},
    {"16F877A", "4", "SETBAUD 9600,2400", 14},
    {"16F877A", "4", "SETBAUD BV", 35},
    {"16F877A", "4", "SETBAUD 40001", 34},
    {"16F877A", "4", "SETBAUD 0", 34},  // no rate at all
    {"16F877A", "4", "TXDDELAY 50", 0},
    {"16F877A", "4", "TXDDELAY 0", 34},
    {"16F877A", "4", "TXDDELAY 256", 34},
    {"16F877A", "4", "TXDDELAY BV", 17},
    {"16F877A", "4", "PRINT RB,0,9600,65,\"OK\",BV,WV,DV,WV,$,BV,%,BV,#", 0},
    {"16F84", "4", "PRINT RB,0,9600,65", 56},
    {"16F628A", "4", "PRINT RB,0,9600,65", 0},
    {"16F628A", "4", "PRINT_8_16 RB,0,9600,65", 56},
    {"16F877A", "4", "PRINT RB,0,9600", 14},
    {"16F877A", "4", "PRINT RB,0,0,65", 14},
    {"16F877A", "4", "PRINT RB,0,19200,65", 18},
    {"16F877A", "4", "PRINT RB,0,9600,DV,%", 12},
    {"16F877A", "4", "PRINT RB,0,9600,WV,#", 12},
    {"16F877A", "4", "PRINT RB,0,9600,DV,#", 12},
    {"16F877A", "4", "PRINT_8_16 RB,0,9600,WV,BV", 0},
    {"16F877A", "4", "PRINT_8_16 RB,0,9600,DV", 12},
};

INSTANTIATE_TEST_SUITE_P(Table, SerialErrors, ::testing::ValuesIn(kErrorCases));

// Warning 53: fewer than 30 inner passes make the bit time coarse.
TEST(SerialWarnings, CoarseBitTimingWarns) {
  struct Case {
    const char* keyword;
    const char* operands;
    double xtal;
    int warning;
  };
  const Case cases[] = {
      {"SEROUT", "RB,0,9600,65", 4, 53},   {"SEROUT", "RB,0,2400,65", 4, 0},
      {"SERIN", "RB,1,9600,B0~20", 4, 53}, {"SEROUT", "RB,0,9600,65", 20, 0},
      {"PRINT", "RB,0,9600,65", 4, 53},    {"PRINT", "RB,0,4800,65", 4, 0},
  };
  for (const Case& c : cases) {
    CompilerState s = test::StatementState("16F877A");
    s.Runtime.XtalMHz = c.xtal;
    test::RunStatement(s, c.keyword, c.operands);
    EXPECT_EQ(s.ErrorCode, 0) << c.keyword << " " << c.operands;
    EXPECT_EQ(s.PendingWarning, c.warning) << c.keyword << " " << c.operands << " at " << c.xtal;
  }
}

// One bit is outer * (4 * inner + 5) + overhead cycles; the nearest inner count leaves at most
// half a step (2 cycles per outer pass) from the bit time. 300 baud at 20 MHz needs 32 outer passes (16
// passes of 253, the halving of an inner count computed for a 4.11-cycle loop, make the bit 2.3 % short).
TEST(SerialBitCounts, FewestOuterPassesAndNearestInnerCount) {
  struct Case {
    double xtal;
    long baud;
    SerialLoop loop;
    int inner, outer;
  };
  const Case cases[] = {
      {4, 9600, SerialLoop::Send, 20, 1},   {4, 2400, SerialLoop::Send, 98, 1},
      {20, 300, SerialLoop::Send, 129, 32}, {20, 2400, SerialLoop::Send, 128, 4},
      {20, 19200, SerialLoop::Send, 59, 1}, {4, 9600, SerialLoop::Receive, 21, 1},
  };
  for (const Case& c : cases) {
    CompilerState s = test::StatementState("16F84");
    s.Runtime.XtalMHz = c.xtal;
    BitCounts counts;
    ASSERT_TRUE(ComputeBitCounts(s, c.baud, c.loop, counts)) << c.baud;
    EXPECT_EQ(counts.inner, c.inner) << c.baud << " baud at " << c.xtal;
    EXPECT_EQ(counts.outer, c.outer) << c.baud << " baud at " << c.xtal;
    double cycles = counts.outer * (4.0 * counts.inner + 5) + BitOverheadCycles(s, c.loop);
    double nominal = c.xtal * 250000.0 / c.baud;
    EXPECT_LE(std::abs(cycles - nominal), 2.0 * counts.outer) << c.baud << " baud at " << c.xtal;
  }
}

bool contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

int count(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// SETBAUD 9600 at 4 MHz: 4e6 / (9600 * 64) - 1 rounds to 6, below 8, so BRGH (TXSTA 32 + 4)
// and 4e6 / (9600 * 16) - 1 = 25.
TEST(SerialUart, SetBaudSetsBrghAndSpbrg) {
  auto r = compileStatements("16F877A", {"XTAL 4", "SETBAUD 9600"});
  ASSERT_EQ(r.error, 0);
  EXPECT_EQ(r.code, (std::vector<std::string>{I("movlw", "36"), I("movwf", "ARG0"), I("movlw", "25"),
                                              I("call", "$$BAUDRT")}));
}

TEST(SerialUart, TheTxdPinTakesTheUartUnlessSoftIsDefined) {
  auto uart = compileStatements("16F877A", {"DEFINE BV = AUTO", "SEROUT RC,6,9600,BV"});
  ASSERT_EQ(uart.error, 0);
  EXPECT_TRUE(contains(uart.library, LabelledInstructionLine("$$TXD", "goto", "$$TXD_")));
  EXPECT_FALSE(contains(uart.code, I("call", "$$SERO")));
  EXPECT_TRUE(contains(uart.code, I("call", "$$TXD")));
  auto soft = compileStatements("16F877A", {"DEFINE SEROUT SOFT", "DEFINE BV = AUTO", "SEROUT RC,6,9600,BV"});
  ASSERT_EQ(soft.error, 0);
  EXPECT_TRUE(contains(soft.code, I("call", "$$SERO")));
  EXPECT_TRUE(contains(soft.library, LabelledInstructionLine("$$DLY", "movf", "ARG1+1,w")));
  auto softIn =
      compileStatements("16F877A", {"DEFINE SERIN = SOFT", "DEFINE BV = AUTO", "SERIN RC,7,9600,BV"});
  ASSERT_EQ(softIn.error, 0);
  EXPECT_TRUE(contains(softIn.code, I("call", "$$SERI")));
  auto in = compileStatements("16F877A", {"DEFINE BV = AUTO", "SERIN RC,7,9600,BV"});
  ASSERT_EQ(in.error, 0);
  EXPECT_EQ(in.code, (std::vector<std::string>{I("call", "$$RXD"), I("movwf", "32")}));
}

// One rate in the program: set once in the start-up code. Two rates: every UART statement sets
// its own, the first one too (pass 1 found the change).
TEST(SerialUart, OnlyAProgramWithSeveralRatesSetsThemAtEachStatement) {
  auto one = compileStatements("16F877A", {"SEROUT RC,6,9600,65", "SEROUT RC,6,9600,66"});
  ASSERT_EQ(one.error, 0);
  EXPECT_EQ(count(one.code, I("call", "$$BAUDRT")), 0);
  auto two = compileStatements("16F877A", {"SEROUT RC,6,9600,65", "SEROUT RC,6,2400,66"});
  ASSERT_EQ(two.error, 0);
  EXPECT_EQ(count(two.code, I("call", "$$BAUDRT")), 2);
}

// The Part's worked example of PRINT, after the lines that make the pin an output at its idle level.
TEST(SerialPrint, ConstantItemLoadsTheRegistersAndSendsTheCode) {
  auto r = compileStatements("16F877A", {"XTAL 4", "PRINT RB,0,9600,65"});
  ASSERT_EQ(r.error, 0);
  std::vector<std::string> tail = {I("movlw", "1"),         I("movwf", "ARG2+1"), I("movlw", "20"),
                                   I("movwf", "ARG1+1"),    I("movlw", "6"),      I("movwf", "ARG3+1"),
                                   I("movlw", "00000001B"), I("movwf", "ARG3"),   I("bsf", "status,1"),
                                   I("movlw", "65"),        I("call", "$$SERO")};
  ASSERT_GE(r.code.size(), tail.size());
  EXPECT_EQ(std::vector<std::string>(r.code.end() - static_cast<long>(tail.size()), r.code.end()), tail);
}

TEST(SerialIn, TimeoutZeroWaitsForEver) {
  auto r = compileStatements("16F84", {"DEFINE BV = AUTO", "SERIN RB,1,9600,TIMEOUT 0,BV"});
  ASSERT_EQ(r.error, 0);
  std::vector<std::string> want = {I("movlw", "0"), I("movwf", "ARG4"), I("clrf", "ARG4+1"),
                                   I("call", "$$SERI")};
  EXPECT_NE(std::search(r.code.begin(), r.code.end(), want.begin(), want.end()), r.code.end());
}

// 12-bit cores: $$DLY jumps on to the continuation whose index the routine left in ERR_; the
// tests stand only for the routines requested.
TEST(SerialTwelveBit, DelayDispatchHasTheLinesOfTheRequestedRoutines) {
  auto both =
      compileStatements("12F509", {"DEFINE BV = AUTO", "SERIN GP_,1,2400,BV", "SEROUT GP_,0,2400,BV"});
  ASSERT_EQ(both.error, 0);
  for (const char* label : {"$$SRIL", "$$SRILX1", "$$SRILX2", "$$SROLX1", "$$SROLX2"})
    EXPECT_TRUE(contains(both.library, I("jz", label))) << label;
  auto out = compileStatements("12F509", {"SEROUT GP_,0,2400,65"});
  ASSERT_EQ(out.error, 0);
  EXPECT_FALSE(contains(out.library, I("jz", "$$SRIL")));
  EXPECT_TRUE(contains(out.library, I("xorlw", "4")));
  EXPECT_TRUE(contains(out.library, LabelledInstructionLine("$$SERO", "goto", "$$SERO_")));
}

// The start-up code carries the rate of the program's UART statements and what they use: the
// receive interrupt for INT, nine-bit receive for EVEN/ODD, the receiver for SERIN.
TEST(SerialUart, StartUpSetsTheUartAsTheStatementsUseIt) {
  auto startUp = [](const std::vector<std::string>& lines) {
    test::ScratchFolder dir;
    std::string bytes = "DEFINE DEVICE = 16F877A, WDT_OFF\r\nDEFINE BV = AUTO\r\n";
    for (const auto& l : lines) bytes += l + "\r\n";
    dir.write("T.bas", bytes);
    dir.run({"T", "/E"}, {}, std::string(KY_PROGRAM_DIR) + "/");
    auto src = test::readTextLines((dir.path() / "T.SRC").string());
    return test::linesBetween(src, LabelledInstructionLine("$_START", "clrwdt", ""), ";*****  main program",
                              true);
  };
  auto ends = [](const std::vector<std::string>& all, const std::vector<std::string>& tail) {
    return all.size() >= tail.size() &&
           std::equal(tail.begin(), tail.end(), all.end() - static_cast<long>(tail.size()));
  };
  auto send = startUp({"SEROUT RC,6,9600,65"});
  // (the bank switch before it merges with the OPTION write's)
  EXPECT_TRUE(ends(send, {I("movlw", "25"), I("movwf", "SPBRG"), I("movlw", "36"), I("movwf", "TXSTA"),
                          I("bcf", "status,5"), I("bsf", "RCSTA,7"), I("bsf", "intcon,6")}));
  auto receive = startUp({"SERIN RC,7,2400,EVEN,INT,BV"});
  EXPECT_TRUE(ends(receive, {I("movlw", "25"), I("movwf", "SPBRG"), I("movlw", "96"), I("movwf", "TXSTA"),
                             I("bsf", "PIE1,5"), I("bcf", "status,5"), I("bsf", "RCSTA,6"),
                             I("bsf", "RCSTA,7"), I("bsf", "RCSTA,4"), I("bsf", "intcon,6")}));
  auto none = startUp({"SEROUT RB,0,2400,65"});
  EXPECT_FALSE(std::any_of(none.begin(), none.end(),
                           [](const std::string& l) { return l.find("SPBRG") != std::string::npos; }));
}

}  // namespace
}  // namespace ky::compiler
