// The bit, shift and memory statements: the forms of their code (bank bits, the indirect walk,
// IRP around high addresses) and every error they report. Their behaviour is run in gpsim by
// tests/sim/bits_*.bas and memory_*.bas.
#include <gtest/gtest.h>

#include "test_util.h"

namespace ky::compiler {
namespace {

using test::compileStatements;
using test::I;

const std::vector<std::string> kDefines = {
    "DEFINE B0V = $20",          "DEFINE B1V = $A0", "DEFINE WV = $24 AS WORD", "DEFINE W3 = $190 AS WORD",
    "DEFINE D2 = $120 AS DWORD", "DEFINE BN = $21",  "DEFINE WN = $26 AS WORD",
};

std::vector<std::string> withDefines(std::vector<std::string> lines) {
  std::vector<std::string> all = kDefines;
  all.insert(all.end(), lines.begin(), lines.end());
  return all;
}

struct CodeCase {
  const char* name;
  const char* statement;
  std::vector<std::string> code;
};

class BitMemoryCode : public ::testing::TestWithParam<CodeCase> {};

TEST_P(BitMemoryCode, WritesTheseLines) {
  const CodeCase& c = GetParam();
  test::StatementRun r = compileStatements("16F877A", withDefines({c.statement}));
  ASSERT_EQ(r.error, 0);
  EXPECT_EQ(r.code, c.code);
}

const CodeCase kCodeCases[] = {
    {"ShlByteBank1", "SHL B1V", {I("bcf", "status,0"), I("bsf", "status,5"), I("rlf", "32")}},
    {"Rotr8Byte", "ROTR8 B0V", {I("rrf", "32,W"), I("rrf", "32")}},
    // a word in bank 3: IRP and fsr,7 both set for the walk, IRP cleared after it
    {"RotlWordBank3",
     "ROTL W3",
     {I("bsf", "status,5"), I("bsf", "status,6"), I("rlf", "16+1,W"), I("bcf", "status,5"),
      I("bcf", "status,6"), I("movlw", "16"), I("movwf", "fsr"), I("movlw", "2"), I("movwf", "ARG5"),
      I("bsf", "status,7"), I("bsf", "fsr,7"), "$_ALB0", I("rlf", "indirect"), I("incf", "fsr"),
      I("decf", "ARG5"), I("jnz", "$_ALB0"), I("bcf", "status,7")}},
    // SHR starts at the top byte of the double word and walks down
    {"ShrDwordBank2",
     "SHR D2",
     {I("bcf", "status,0"), I("movlw", "32+3"), I("movwf", "fsr"), I("movlw", "4"), I("movwf", "ARG5"),
      I("bsf", "status,7"), "$_ALB0", I("rrf", "indirect"), I("decf", "fsr"), I("decf", "ARG5"),
      I("jnz", "$_ALB0"), I("bcf", "status,7")}},
    {"SwapByte", "SWAP B0V", {I("swapf", "32")}},
    {"BitposByte",
     "BITPOS B0V BN",
     {I("movf", "33,W"), I("call", "$$D2BN"), I("movf", "ERG,W"), I("movwf", "32")}},
    {"BitposWordConstantBit",
     "BITPOS WV 9",
     {I("movlw", "9"), I("movwf", "ARG5"), I("call", "$$D2BN"), I("movf", "ERG,W"), I("btfss", "ARG5,3"),
      I("movwf", "36"), I("btfsc", "ARG5,3"), I("movwf", "36+1")}},
    // a banked word is reached through FSR, so no skip lands on a bank bit
    {"BitposWordBank3",
     "BITPOS W3 BN",
     {I("movf", "33,W"), I("movwf", "ARG5"), I("call", "$$D2BN"), I("movlw", "16"), I("movwf", "fsr"),
      I("btfsc", "ARG5,3"), I("incf", "fsr"), I("bsf", "status,7"), I("bsf", "fsr,7"), I("movf", "ERG,W"),
      I("movwf", "indirect"), I("bcf", "status,7")}},
    {"Poke300SetsIrp",
     "POKE 300 5",
     {I("bsf", "status,7"), I("movlw", "44"), I("movwf", "fsr"), I("movlw", "5"), I("movwf", "indirect"),
      I("bcf", "status,7")}},
    {"PokeVariableAddress",
     "POKE BN B1V",
     {I("movf", "33,W"), I("movwf", "fsr"), I("bsf", "status,5"), I("movf", "32,W"), I("movwf", "indirect")}},
    {"PeekIntoBank1",
     "PEEK B1V 12",
     {I("movlw", "12"), I("movwf", "fsr"), I("movf", "indirect,W"), I("bsf", "status,5"), I("movwf", "32")}},
    {"VarptrStoresTheOffset", "VARPTR B0V B1V", {I("movlw", "32"), I("movwf", "32")}},
    {"RandomWord",
     "RANDOM WV",
     {I("movf", "36,W"), I("movwf", "ERG"), I("movf", "36+1,W"), I("movwf", "ERG+1"), I("call", "$$RAND"),
      I("movf", "ERG,W"), I("movwf", "36"), I("movf", "ERG+1,W"), I("movwf", "36+1")}},
};

INSTANTIATE_TEST_SUITE_P(Statements, BitMemoryCode, ::testing::ValuesIn(kCodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ErrorCase {
  const char* statement;
  int error;
};

TEST(BitMemoryErrors, EachStatementReportsItsNumber) {
  const ErrorCase kCases[] = {
      {"SHL 5", 12},           {"ROTL8 5", 12},       {"SHR", 14},
      {"SWAP WV", 16},         {"SWAP D2", 16},       {"BITPOS B0V", 14},
      {"BITPOS B0V BN 3", 14}, {"BITPOS B0V 3", 36},  {"BITPOS 3 BN", 36},
      {"BITPOS WV WN", 36},    {"POKE 5", 14},        {"POKE WV 1", 16},
      {"POKE 1 WV", 16},       {"POKE 512 1", 16},    {"POKE 1 256", 16},
      {"PEEK 5 BN", 16},       {"PEEK WV BN", 16},    {"PEEK B0V", 14},
      {"VARPTR B0V", 14},      {"VARPTR WV B0V", 16}, {"VARPTR B0V 5", 16},
      {"VARPTR B0V WV", 16},   {"RANDOM", 14},        {"RANDOM D2", 12},
      {"RANDOM 5", 12},
  };
  for (const ErrorCase& c : kCases) {
    test::StatementRun r = compileStatements("16F877A", withDefines({c.statement}));
    EXPECT_EQ(r.error, c.error) << c.statement;
  }
}

// An 18-series FSR0 reaches every bank and the special registers up to FFFh; 14-bit parts end
// at 511 and a value still at 255.
TEST(BitMemoryErrors, ConstantAddressRangeFollowsTheCore) {
  const struct {
    const char* device;
    const char* statement;
    int error;
  } kCases[] = {
      {"18F452", "POKE 1535 1", 0},  {"18F452", "POKE 4095 1", 0},   {"18F452", "PEEK GB 3970", 0},
      {"18F452", "POKE 4096 1", 16}, {"18F452", "PEEK GB 4096", 16}, {"18F452", "POKE 1 256", 16},
      {"16F877A", "POKE 511 1", 0},  {"16F877A", "POKE 512 1", 16},  {"16F877A", "PEEK GB 512", 16},
  };
  for (const auto& c : kCases) {
    test::StatementRun r = compileStatements(c.device, {"DEFINE GB = AUTO", c.statement});
    EXPECT_EQ(r.error, c.error) << c.device << ": " << c.statement;
  }
}

// On a 12-bit core FSR's bank bits also steer direct accesses: they are cleared after a walk.
TEST(BitMemoryCode, TwelveBitWalkClearsTheFsrBankBits) {
  test::StatementRun r = compileStatements("12F509", {"DEFINE WB1 = 50 AS WORD", "SHL WB1"});
  ASSERT_EQ(r.error, 0);
  std::vector<std::string> want = {
      I("bcf", "status,0"), I("movlw", "50"),  I("movwf", "fsr"),    I("movlw", "2"),  I("movwf", "ARG5"),
      I("bsf", "fsr,5"),    "$_ALB0",          I("rlf", "indirect"), I("incf", "fsr"), I("decf", "ARG5"),
      I("jnz", "$_ALB0"),   I("bcf", "fsr,5"), I("bcf", "fsr,6")};
  EXPECT_EQ(r.code, want);
}

}  // namespace
}  // namespace ky::compiler
