// The code of the pin and port statements on 14-bit and 12-bit cores, and their errors.
#include <gtest/gtest.h>

#include "compiler/core/tokens.h"
#include "compiler/runtime/library.h"
#include "test_util.h"

namespace ky::compiler {
namespace {

using test::Expected;
using test::RunStatement;
using test::StatementState;

// One parameter row. name becomes the test's suffix through the INSTANTIATE lambda, and device
// picks the core. keyword and operands go to RunStatement. lines holds the expected output in the
// short form that Expected turns into emitter lines.
struct CodeCase {
  const char* name;
  const char* device;
  const char* keyword;
  const char* operands;
  // Short lines put an instruction and its operand after one blank; a leading @ marks a label and
  // a leading ; is kept as written.
  std::vector<std::string> lines;
};

// Holds no state of its own; every row builds a fresh CompilerState, so nothing carries over
// between rows.
class PinCode : public ::testing::TestWithParam<CodeCase> {};

TEST_P(PinCode, WritesTheseLines) {
  const CodeCase& c = GetParam();
  // StatementState sets pass 2, marks the frame as written and gives the ports RA and RB, so Out
  // holds just the statement's lines.
  CompilerState s = StatementState(c.device);
  // 12F508 rows keep only the second port slot filled. The 12-bit rows then write directions
  // through the RBTRIS_ shadow and tris 6, as their lines show.
  if (std::string(c.device) == "12F508") s.Device.Ports = {"", "RB6", "", "", ""};
  // RunStatement adds the trailing blank to the operands and fails the test if no generator is
  // registered for the word.
  RunStatement(s, c.keyword, c.operands);
  // A row that fails with an error stops here, before the line comparison.
  ASSERT_EQ(s.ErrorCode, 0);
  // The whole output must match in order, with no extra lines.
  EXPECT_EQ(s.Out.lines(), Expected(c.lines));
}

// clang-format off
const CodeCase kCodeCases[] = {
    {"HighOn14Bit", "16F84", "HIGH", "RB,0",
     {"movlw 11111110B", "bsf status,5", "andwf 134", "bcf status,5", "xorlw 255", "iorwf 6"}},
    // no bank bits: the shadow takes the change, then tris writes it, the pin op in between
    {"HighOn12Bit", "12F508", "HIGH", "RB,0",
     {"movlw 11111110B", "andwf RBTRIS_", "xorlw 255", "iorwf 6", "movf RBTRIS_,W", "tris 6"}},
    {"LowOn14Bit", "16F84", "LOW", "RA.4",
     {"movlw 11101111B", "bsf status,5", "andwf 133", "bcf status,5", "andwf 5"}},
    {"ReversOn12Bit", "12F508", "REVERS", "RB,7",
     {"movlw 01111111B", "andwf RBTRIS_", "xorlw 255", "xorwf 6", "movf RBTRIS_,W", "tris 6"}},
    {"OutpOnlyDirection", "16F84", "OUTP", "RB,1",
     {"movlw 11111101B", "bsf status,5", "andwf 134", "bcf status,5"}},
    {"InpSetsTheBit", "16F84", "INP", "RB,2",
     {"movlw 00000100B", "bsf status,5", "iorwf 134", "bcf status,5"}},
    {"InpPortNumber", "16F84", "INP", "6,2",
     {"movlw 00000100B", "bsf status,5", "iorwf 134", "bcf status,5"}},
    {"LowVariableBit", "16F84", "LOW", "RB,B0~20",
     {"movf 20,W", "call $$D2BN", "movf ERG,W", "xorlw 11111111b", "bsf status,5", "andwf 134",
      "bcf status,5", "movf ERG,W", "xorlw 255", "andwf 6"}},
    {"HighThroughPointer14Bit", "16F84", "HIGH", "B0~30,3",
     {"movf 30,W", "movwf fsr", "movlw 11110111B", "bsf fsr,7", "andwf indirect", "bcf fsr,7",
      "bsf indirect,3"}},
    // the shadow lies 10h above the port; every direction register is written again
    {"LowThroughPointer12Bit", "12F508", "LOW", "B0~30,3",
     {"movf 30,W", "movwf fsr", "movlw 11110111B", "bsf fsr,4", "andwf indirect", "movf indirect,W",
      "bcf fsr,4", "movf RBTRIS_,W", "tris 6", "movlw 00001000B", "xorlw 255", "andwf indirect"}},
    // 18-series: TRISx and LATx by name, no bank bits (the emitter adds the access-bank suffix);
    // through a pointer TRISx is PORTx + 12h
    {"HighOn18Series", "18F452", "HIGH", "RB,0",
     {"movlw 11111110B", "andwf TRISB,A", "xorlw 255", "iorwf LATB,A"}},
    {"InpThroughPointer18Series", "18F452", "INP", "B0~30,1",
     {"movf 30,W,A", "movwf fsr,A", "movlw 0", "movwf fsr0h,A", "movlw 12h", "addwf fsr,A",
      "movlw 00000010B", "iorwf indirect,A", "movlw 12h", "subwf fsr,A"}},
    {"ToggleKeepsDirection", "16F84", "TOGGLE", "RB,5", {"movlw 00100000B", "xorwf 6"}},
    {"ToggleVariableBitOnPort", "16F84", "TOGGLE", "RB,B0~20",
     {"movf 20,W", "call $$D2BN", "movf ERG,W", "xorwf 6"}},
    // bit 9 of a word is bit 1 of its high byte
    {"ToggleBit9OfWord", "16F84", "TOGGLE", "W0~40,9",
     {"movlw 41", "movwf fsr", "movlw 00000010B", "xorwf indirect"}},
    {"ToggleByteInBank1", "16F84", "TOGGLE", "B1~40,0",
     {"movlw 40", "movwf fsr", "bsf fsr,7", "movlw 00000001B", "xorwf indirect"}},
    {"ToggleWordInBank2VariableBit", "16F84", "TOGGLE", "W2~40,B0~20",
     {"bsf status,7", "movlw 40", "movwf fsr", "btfsc 20,3", "incf fsr", "movf 20,W", "call $$D2BN",
      "movf ERG,W", "xorwf indirect", "bcf status,7"}},
    {"SetPortBit", "16F84", "SET", "RB,3", {"bsf 6,3"}},
    {"ResRegisterBit", "16F84", "RES", "X0~3,0", {"bcf 3,0"}},
    {"SetBank1Variable", "16F84", "SET", "B1~32,7", {"bsf status,5", "bsf 32,7", "bcf status,5"}},
    {"SetNumericAddressInBank1", "16F84", "SET", "140,1", {"bsf status,5", "bsf 140,1", "bcf status,5"}},
    {"ResVariableBit", "16F84", "RES", "RB,B0~20",
     {"movf 20,W", "call $$D2BN", "movf ERG,W", "xorlw 11111111b", "andwf 6"}},
    {"TrisConstant14Bit", "16F84", "TRIS", "RB = 15",
     {"bsf status,5", "movlw 15", "movwf 6", "bcf status,5"}},
    {"TrisVariable14Bit", "16F84", "TRIS", "RA,B0~20",
     {"movf 20,W", "bsf status,5", "movwf 133", "bcf status,5"}},
    {"TrisVariable12Bit", "12F508", "TRIS", "RB,B0~20", {"movf 20,W", "tris 6", "movwf RBTRIS_"}},
    {"InputPortIntoVariable", "16F84", "INPUT", "RB,B0~30", {"movf 6,W", "movwf 30"}},
    {"InputConstant", "16F84", "INPUT", "7,B0~30", {"movlw 7", "movwf 30"}},
    {"OutputToPort", "16F84", "OUTPUT", "RB,5", {"movlw 5", "movwf 6"}},
    {"OutputThroughPointer", "16F84", "OUTPUT", "B0~30,B0~31",
     {"movf 30,W", "movwf fsr", "movf 31,W", "movwf indirect"}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Statements, PinCode, ::testing::ValuesIn(kCodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PinCode, VariableBitRequestsTheMaskRoutine) {
  CompilerState s = StatementState("16F84");
  RunStatement(s, "HIGH", "RB,0");
  // A constant bit number becomes a literal mask at compile time (11111110B for bit 0), so no
  // runtime routine is needed.
  EXPECT_FALSE(s.Runtime.has(Routine::BitMask));
  RunStatement(s, "LOW", "RB,B0~20");
  // With the bit in B0~20 the mask comes from call $$D2BN at run time, so BitMask is now
  // requested. The state is shared, and the check before shows that HIGH RB,0 did not request it.
  EXPECT_TRUE(s.Runtime.has(Routine::BitMask));
}

// GPIO comes from the device symbols: at 6 it is RB (12F508), at 5 RA (12C671).
TEST(PinCode, TrisGpioAddressesTheFirstPort) {
  CompilerState baseline = StatementState("12F508");
  baseline.Device.Ports = {"", "RB6", "", "", ""};
  // GPIO is given as a register symbol at 6, where the 12-bit part has its only filled port slot.
  baseline.Symbols.push_back({"GPIO", "X0~6", 0, 0, 0});
  RunStatement(baseline, "TRIS", "GPIO = 0");
  ASSERT_EQ(baseline.ErrorCode, 0);
  // The 12-bit path loads the value, writes it with tris 6 and stores it in the RBTRIS_ shadow
  // that the 12-bit pin rows read back.
  EXPECT_EQ(baseline.Out.lines(), Expected({"movlw 0", "tris 6", "movwf RBTRIS_"}));

  CompilerState midrange = StatementState("12C671");
  midrange.Device.Ports = {"RA6", "", "", "", ""};
  midrange.Symbols.push_back({"GPIO", "X0~5", 0, 0, 0});
  RunStatement(midrange, "TRIS", "GPIO = 0");
  ASSERT_EQ(midrange.ErrorCode, 0);
  // On the 14-bit part GPIO is at 5 with only the RA slot filled; the direction register is
  // reached in bank 1, with status bit 5 set and cleared around movwf 5.
  EXPECT_EQ(midrange.Out.lines(), Expected({"bsf status,5", "movlw 0", "movwf 5", "bcf status,5"}));
}

// After THEN the statement finds its tokens in place, its own word first and an ELSE part after.
TEST(PinCode, StatementAfterThenLeavesTheElsePart) {
  struct Case {
    const char* keyword;
    const char* tokens;
    std::vector<std::string> lines;
  };
  // Each token line has the statement word first and an ELSE branch after it; the expected lines
  // cover only the part before ELSE.
  const Case cases[] = {
      {"TRIS", "TRIS RB = 15 ELSE LOW RB,0", {"bsf status,5", "movlw 15", "movwf 6", "bcf status,5"}},
      {"HIGH",
       "HIGH RB,2 ELSE LOW RB,2",
       {"movlw 11111011B", "bsf status,5", "andwf 134", "bcf status,5", "xorlw 255", "iorwf 6"}},
  };
  for (const Case& c : cases) {
    CompilerState s = StatementState("16F84");
    // SplitStatement fills Tokens and TokenCount from the whole text. The operand string passed
    // next is IGNORED, so matching lines show the generator read its operands from the tokens.
    SplitStatement(s, c.tokens);
    RunStatement(s, c.keyword, "IGNORED");
    ASSERT_EQ(s.ErrorCode, 0) << c.tokens;
    EXPECT_EQ(s.Out.lines(), Expected(c.lines)) << c.tokens;
    int elseAt = 0;
    // Tokens are indexed from 1 to TokenCount. elseAt stays 0 if ELSE is no longer among them,
    // which the next check rejects.
    for (int k = 1; k <= s.TokenCount; ++k)
      if (s.Tokens[k] == "ELSE") elseAt = k;
    EXPECT_GT(elseAt, 0) << c.tokens;
  }
}

// An error row: statement word, operand text, and the ErrorCode expected after the generator runs;
// 0 means the row is accepted.
struct ErrorCase {
  const char* keyword;
  const char* operands;
  int error;
};

class PinErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(PinErrors, ReportsTheNumber) {
  const ErrorCase& c = GetParam();
  // Every error row uses 16F84 with the default RA and RB ports, so an operand naming RC meets an
  // empty port slot.
  CompilerState s = StatementState("16F84");
  RunStatement(s, c.keyword, c.operands);
  // Only ErrorCode is compared, not any lines written before the error. The keyword and operands
  // are printed on failure because this suite has no name generator and rows are shown only by
  // index.
  EXPECT_EQ(s.ErrorCode, c.error) << c.keyword << " " << c.operands;
}

// clang-format off
const ErrorCase kErrorCases[] = {
    {"HIGH", "RB", 14},          {"HIGH", "B0~30,8", 11},      {"INP", "B0~30,9", 11},
    {"HIGH", "W0~40,1", 16},     {"HIGH", "D0~40,1", 17},      {"OUTP", "12,1", 17},
    {"LOW", "RB,W0~20", 11},     {"TOGGLE", "B0~30,8", 10},    {"TOGGLE", "W0~40,16", 10},
    {"TOGGLE", "12,1", 17},      {"SET", "B0~30,8", 11},       {"RES", "D0~20,1", 66},
    {"SET", "RB,D0~20", 66},     {"SET", "RB", 14},            {"TRIS", "RB", 17},
    {"TRIS", "RB,1,2", 17},      {"TRIS", "RB = 300", 11},       {"TRIS", "B0~20 = 5", 35},
    {"INPUT", "RB,5", 12},       {"INPUT", "RB", 14},          {"OUTPUT", "RB,D0~20", 16},
    // the operand reader's own checks come first: a port bit above 7, an unknown name
    {"HIGH", "RB,8", 11},        {"TOGGLE", "RB,8", 10},       {"HIGH", "RB.8", 19},
    {"TRIS", "RB,200", 0},       {"LOW", "RB,NOSUCH", 20},
    {"TRIS", "RC,0", 11},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Statements, PinErrors, ::testing::ValuesIn(kErrorCases));

}  // namespace
}  // namespace ky::compiler
