// The I2C statements: the lines they write around the routine calls, which routine text the
// program's last I2CINIT and I2CDELAY of pass 1 build, and every error as a table.
#include <gtest/gtest.h>

#include <algorithm>

#include "test_util.h"

namespace ky::compiler {
namespace {

using test::compileStatements;
using test::I;

const std::vector<std::string> kVariables = {"DEFINE V1 = AUTO", "DEFINE V2 = AUTO",
                                             "DEFINE WV = AUTO AS WORD"};

std::vector<std::string> withVariables(std::vector<std::string> lines) {
  lines.insert(lines.begin(), kVariables.begin(), kVariables.end());
  return lines;
}

bool contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(I2cCode, InitMakesBothPinsOutputsAndStops) {
  auto fourteen = compileStatements("16F84", {"I2CINIT RB,1,0"});
  ASSERT_EQ(fourteen.error, 0);
  EXPECT_EQ(fourteen.code, (std::vector<std::string>{I("bsf", "status,5"), I("movlw", "252"), I("andwf", "6"),
                                                     I("bcf", "status,5"), I("call", "$$I2CSP")}));
  auto twelve = compileStatements("12F509", {"I2CINIT RB,4,5"});
  ASSERT_EQ(twelve.error, 0);
  EXPECT_EQ(twelve.code,
            (std::vector<std::string>{I("movlw", "207"), I("andwf", "RBTRIS_"), I("movf", "RBTRIS_,w"),
                                      I("tris", "6"), I("call", "$$I2CSP")}));
}

// I2CREAD acknowledges every byte but the last; I2CRD acknowledges all and leaves the bus open.
TEST(I2cCode, ReadAcknowledgesAllButTheLastByte) {
  auto r =
      compileStatements("16F84", withVariables({"I2CINIT RB,1,0", "I2CREAD 160, V1, V2", "I2CRD V1, V2"}));
  // I2CRD V1, V2: the device address is the variable V1
  ASSERT_EQ(r.error, 0);
  std::vector<std::string> read = {I("bcf", "ERR_,3"), I("call", "$$I2CSP"), I("call", "$$I2CST"),
                                   I("movlw", "160"),  I("iorlw", "01H"),    I("call", "$$I2CTX"),
                                   I("bcf", "ARG2,0"), I("call", "$$I2CRX"), I("movf", "ERG,w"),
                                   I("movwf", "12"),   I("bsf", "ARG2,0"),   I("call", "$$I2CRX"),
                                   I("movf", "ERG,w"), I("movwf", "13"),     I("call", "$$I2CSP")};
  std::vector<std::string> rd = {I("bcf", "ERR_,3"),   I("movf", "12,W"),  I("iorlw", "01H"),
                                 I("call", "$$I2CTX"), I("bcf", "ARG2,0"), I("call", "$$I2CRX"),
                                 I("movf", "ERG,w"),   I("movwf", "13")};
  std::vector<std::string> want = read;
  want.insert(want.end(), rd.begin(), rd.end());
  ASSERT_GT(r.code.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(r.code.begin() + 5, r.code.end()), want);
}

// A variable device address is masked at run time: bit 0 cleared to write, set to read.
TEST(I2cCode, WriteClearsTheReadBitOfAVariableAddressAndSendsWordsLowByteFirst) {
  auto r = compileStatements("16F84", withVariables({"I2CINIT RB,1,0", "I2CWR V1, WV, 7"}));
  ASSERT_EQ(r.error, 0);
  std::vector<std::string> want = {I("bcf", "ERR_,3"),   I("movf", "12,W"),    I("andlw", "0FEh"),
                                   I("call", "$$I2CTX"), I("movf", "14,W"),    I("call", "$$I2CTX"),
                                   I("movf", "14+1,W"),  I("call", "$$I2CTX"), I("movlw", "7"),
                                   I("call", "$$I2CTX")};
  ASSERT_GT(r.code.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(r.code.begin() + 5, r.code.end()), want);
}

TEST(I2cCode, SingleBytesStartStopAndTheWordsThatGenerateNothing) {
  auto r = compileStatements("16F84", withVariables({"I2CINIT RB,1,0", "I2CST", "I2CWRB 65", "I2CRDB V1",
                                                     "I2CRDBN V2", "I2CSP", "I2CHARDS 1,2", "I2CSLAVE"}));
  ASSERT_EQ(r.error, 0);
  std::vector<std::string> want = {I("call", "$$I2CST"), I("bcf", "ERR_,3"), I("movlw", "65"),
                                   I("call", "$$I2CTX"), I("bcf", "ARG2,0"), I("bcf", "ERR_,3"),
                                   I("call", "$$I2CRX"), I("movf", "ERG,w"), I("movwf", "12"),
                                   I("bsf", "ARG2,0"),   I("bcf", "ERR_,3"), I("call", "$$I2CRX"),
                                   I("movf", "ERG,w"),   I("movwf", "13"),   I("call", "$$I2CSP")};
  ASSERT_GT(r.code.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(r.code.begin() + 5, r.code.end()), want);
}

// The runtime block is written at the start of pass 2 with what pass 1 left: the last I2CINIT's
// pins and the last I2CDELAY.
TEST(I2cRoutines, BuiltOnTheLastInitAndDelayOfPassOne) {
  auto r = compileStatements(
      "16F84", {"$I2C4X", "I2CDELAY 5", "I2CINIT RA,0,1", "I2CST", "I2CINIT RB,3,2", "I2CDELAY 7"});
  ASSERT_EQ(r.error, 0);
  EXPECT_TRUE(contains(r.library, test::I("movlw", "7").replace(0, 8, "$$I2CBIV")));
  EXPECT_TRUE(contains(r.library, LabelledInstructionLine("$$I2CBIT", "bcf", "6,3")));
  EXPECT_TRUE(contains(r.library, LabelledInstructionLine("$$I2CBIW", "bsf", "status,5")));
  EXPECT_TRUE(contains(r.library, I("bsf", "134,2")));
  EXPECT_FALSE(contains(r.library, I("movlw", "5")));
}

// Start and stop hold: (crystal div 5 + 1) * I2CDELAY passes, 20 MHz with the default 2 giving 10;
// the stop holds the clock low that long, then high.
TEST(I2cRoutines, HoldTimeFollowsTheCrystal) {
  auto r = compileStatements("16F84", {"XTAL 20", "I2CINIT RB,1,0"});
  ASSERT_EQ(r.error, 0);
  auto stop = std::find(r.library.begin(), r.library.end(), LabelledInstructionLine("$$I2CSP", "bcf", "6,0"));
  ASSERT_NE(stop, r.library.end());
  ASSERT_LT(stop + 2, r.library.end());
  EXPECT_EQ(*(stop + 2), I("movlw", "10"));
  auto high = std::find(stop, r.library.end(), I("bsf", "6,0"));
  ASSERT_LT(high + 1, r.library.end());
  EXPECT_EQ(*(high + 1), I("movlw", "10"));
}

// On 12-bit cores the statements call jump stubs, and the bit clock returns by its index.
TEST(I2cRoutines, TwelveBitCoresUseStubsAndContinuations) {
  auto r = compileStatements("12F509", {"I2CINIT RB,1,0"});
  ASSERT_EQ(r.error, 0);
  for (const char* stub : {"$$I2CTX", "$$I2CRX", "$$I2CST", "$$I2CSP"})
    EXPECT_TRUE(contains(r.library, LabelledInstructionLine(stub, "goto", std::string(stub) + "_"))) << stub;
  EXPECT_TRUE(contains(r.library, LabelledInstructionLine("$$I2CBI6", "goto", "$$I2CRXX")));
  EXPECT_FALSE(contains(r.library, I("call", "$$I2CBIT")));
  EXPECT_FALSE(contains(r.library, I("return", "")));
}

// The slave's two pins become inputs, the port's others stay; the program calls the routine itself.
TEST(I2cSlave, SetUpMakesThePinsInputsAndBuildsTheRoutineOnTheBuffers) {
  auto r = compileStatements("16F84", {"DEFINE RX = AUTO (2)", "DEFINE TX = AUTO (2)",
                                       "I2CINIT RB,1,0,SLAVE,ADR=162,RXBUF=RX,TXBUF=TX"});
  ASSERT_EQ(r.error, 0);
  EXPECT_EQ(r.code, (std::vector<std::string>{I("bsf", "status,5"), I("movlw", "3"), I("iorwf", "6")}));
  auto at =
      std::find(r.library.begin(), r.library.end(), LabelledInstructionLine("$$I2CSWX", "movlw", "8Fh"));
  ASSERT_NE(at, r.library.end());
  ASSERT_LT(at + 6, r.library.end());
  EXPECT_EQ(*(at + 2), I("movlw", "162"));             // the own address
  EXPECT_EQ(*(at + 5), I("movlw", "12"));              // FSR: the receive buffer
  EXPECT_TRUE(contains(r.library, I("movlw", "14")));  // the transmit buffer, for a read
  EXPECT_FALSE(contains(r.library, LabelledInstructionLine("$$I2CBIT", "bcf", "6,1")));  // no master
}

// With CLOCK or INTERRUPT in the program the slave serves with GIE cleared.
TEST(I2cSlave, ClearsGieWhileServingWhenInterruptsAreUsed) {
  auto quiet =
      compileStatements("16F84", {"DEFINE BUF = AUTO (2)", "I2CINIT RB,1,0,SLAVE,ADR=160,BUFFER=BUF"});
  ASSERT_EQ(quiet.error, 0);
  EXPECT_TRUE(contains(quiet.library, LabelledInstructionLine("$$I2CSXW", "nop", "")));
  auto clocked = compileStatements("16F84", {"DEFINE BUF = AUTO (2)", "DEFINE TICKS = AUTO AS WORD",
                                             "CLOCK TICKS,10", "I2CINIT RB,1,0,SLAVE,ADR=160,BUFFER=BUF"});
  ASSERT_EQ(clocked.error, 0);
  EXPECT_TRUE(contains(clocked.library, LabelledInstructionLine("$$I2CSXW", "bcf", "INTCON,7")));
  EXPECT_TRUE(contains(clocked.library, LabelledInstructionLine("$$I2CSOK", "bsf", "INTCON,7")));
}

struct ErrorCase {
  std::vector<std::string> lines;
  int error;
};

class I2cErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(I2cErrors, ReportsTheNumber) {
  const ErrorCase& c = GetParam();
  auto r = compileStatements("16F84", withVariables(c.lines));
  EXPECT_EQ(r.error, c.error) << c.lines.back();
}

// 18-series devices have both: master and slave drive LATx and TRISx, the slave's buffer
// pointer is FSR0.
TEST(I2cErrors, MasterAndSlaveOnEighteenSeriesDevices) {
  EXPECT_EQ(compileStatements("18F452", {"I2CINIT RB,1,0", "I2CWRITE 160, 0"}).error, 0);
  EXPECT_EQ(
      compileStatements("18F452", {"DEFINE BUF = AUTO (2)", "I2CINIT RB,1,0,SLAVE,ADR=160,BUFFER=BUF"}).error,
      0);
}

const ErrorCase kErrorCases[] = {
    {{"I2CINIT RC,1,0"}, 11},  // the 16F84 has no port C: the name resolver's error, as for HIGH
    {{"I2CINIT RB,1"}, 17},
    {{"I2CINIT RB,1,0,2"}, 17},
    {{"I2CINIT RB,8,0"}, 17},
    {{"I2CINIT RB,1,1"}, 17},
    {{"I2CINIT RB,V1,0"}, 17},
    {{"I2CINIT RB,1,0", "I2CINIT RB,2,3"}, 33},
    {{"$I2C4X", "I2CINIT RB,1,0", "I2CINIT RB,2,3"}, 0},
    {{"I2CDELAY 0"}, 34},
    {{"I2CDELAY 100"}, 34},
    {{"I2CDELAY 99"}, 0},
    {{"I2CDELAY V1"}, 17},
    {{"I2CWRB 5"}, 32},  // no I2CINIT
    {{"I2CREAD 160, V1"}, 32},
    {{"I2CST"}, 32},
    {{"I2CINIT RB,1,0", "I2CWRB 1, 2"}, 32},
    {{"I2CINIT RB,1,0", "I2CRDB V1, V2"}, 32},
    {{"I2CINIT RB,1,0", "I2CRDBN"}, 32},
    {{"I2CINIT RB,1,0", "I2CREAD 160"}, 32},
    {{"I2CINIT RB,1,0", "IF V1 = 1 THEN I2CWRB 1 ELSE I2CWRB 2"}, 0},
    {{"I2CINIT RB,1,0", "I2CRDB 5"}, 12},
    {{"I2CINIT RB,1,0", "I2CREAD 160, V1, 7"}, 12},
    {{"I2CINIT RB,1,0", "I2CWRITE WV, 1"}, 16},
    {{"I2CINIT RB,1,0", "I2CWRITE 160, 256"}, 16},
    {{"I2CINIT RB,1,0", "I2CWRB 300"}, 16},
    {{"I2CINIT RB,1,0", "I2CWRITE 300, 1"}, 16},
    {{"I2CINIT RB,1,0,SLAVE,ADR=160,BUFFER=V1"}, 0},
    {{"I2CINIT RB,1,0,SLAVE,ADR=V2,RXBUF=V1,TXBUF=V2"}, 0},
    {{"I2CINIT RB,1,0,SLAVE,ADR=160,BUFFER=V1", "I2CWRB 1"}, 32},  // a slave has no transfers
    {{"I2CINIT RB,1,0,SLAVE,BUFFER=V1"}, 17},
    {{"I2CINIT RB,1,0,SLAVE,ADR=160"}, 17},
    {{"I2CINIT RB,1,0,SLAVE,ADR=300,BUFFER=V1"}, 17},
    {{"I2CINIT RB,1,0,SLAVE,ADR=160,BUFFER=WV"}, 17},
    {{"I2CINIT RB,1,0,SLAVE,ADR=160,RXBUF=V1"}, 20},  // RXBUF alone is an unknown name
    {{"I2CINIT RB,1,0,SLAVE,ADR=160,TXBUF=V1,RXBUF=V2"}, 20},
    {{"I2CINIT RB,1,0,SLAVE,ADR=160,BUFFER=V1,BUFFER=V2"}, 17},
    {{"DEFINE RXBUFA = AUTO", "DEFINE TXBUFA = AUTO", "I2CINIT RB,1,0,SLAVE,ADR=160,BUFFER=RXBUFA"}, 0},
    {{"I2CINIT RB,1,0,MASTER,ADR=160,BUFFER=V1"}, 20},
};

INSTANTIATE_TEST_SUITE_P(Statements, I2cErrors, ::testing::ValuesIn(kErrorCases));

}  // namespace
}  // namespace ky::compiler
