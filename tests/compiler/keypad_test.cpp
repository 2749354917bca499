// DEFINE KEYS and INKEY: the key table in the frame, the code of the statement and every error.
#include <gtest/gtest.h>

#include <algorithm>

#include "test_util.h"

namespace ky::compiler {
namespace {

using test::compileStatements;
using test::I;

// The table the frame writes: "addwf pc" and one retlw per entry, 0 to 16.
std::vector<std::string> keyTable(const std::vector<std::string>& frame) {
  std::vector<std::string> table;
  auto at = std::find(frame.begin(), frame.end(), LabelledInstructionLine("$$KEYTAB", "addwf", "pc"));
  for (; at != frame.end() && table.size() < 19; ++at) table.push_back(*at);
  return table;
}

std::vector<std::string> frameOf(const std::vector<std::string>& lines) {
  test::ScratchFolder dir;
  std::string bytes;
  for (const auto& l : lines) bytes += l + "\r\n";
  dir.write("T.bas", bytes);
  dir.run({"T", "/E"}, {}, std::string(KY_PROGRAM_DIR) + "/");
  auto src = test::readTextLines((dir.path() / "T.SRC").string());
  return test::linesBetween(src, "          org     0", ";******* runtime subroutines *******", false);
}

// Key 16 must reach its own entry: a mask of 15 on the key number would fold it onto entry 0.
TEST(KeyTable, EveryKeyHasItsOwnEntryAndTheCodesReplaceEntriesInOrder) {
  auto table = keyTable(frameOf({"DEFINE DEVICE = 16F84, WDT_OFF", "DEFINE KEYS RB, 255, \"A\", $42, 7",
                                 "DEFINE KV = AUTO", "INKEY KV"}));
  ASSERT_EQ(table.size(), 18u);
  EXPECT_EQ(table[1], I("retlw", "255"));  // entry 0: no key
  EXPECT_EQ(table[2], I("retlw", "65"));
  EXPECT_EQ(table[3], I("retlw", "66"));
  EXPECT_EQ(table[4], I("retlw", "7"));
  EXPECT_EQ(table[5], I("retlw", "51"));   // entry 4 keeps its default, "3"
  EXPECT_EQ(table[17], I("retlw", "70"));  // entry 16, "F"
}

TEST(KeyTable, NoTableWithoutDefineKeys) {
  auto frame = frameOf({"DEFINE DEVICE = 16F84, WDT_OFF", "DEFINE KV = AUTO", "LET KV = 1"});
  EXPECT_TRUE(keyTable(frame).empty());
}

TEST(InkeyCode, CallsTheScanAndStoresTheCode) {
  auto r = compileStatements("16F84", {"DEFINE KEYS", "DEFINE KV = AUTO", "INKEY KV"});
  ASSERT_EQ(r.error, 0);
  EXPECT_EQ(r.code, (std::vector<std::string>{I("call", "$$INKEY"), I("movf", "ERG,w"), I("movwf", "12")}));
  auto twelve = compileStatements("16C54", {"DEFINE KEYS", "DEFINE KV = AUTO", "INKEY KV"});
  ASSERT_EQ(twelve.error, 0);
  EXPECT_TRUE(std::find(twelve.library.begin(), twelve.library.end(),
                        LabelledInstructionLine("$$INKEY", "goto", "$$INKEY_")) != twelve.library.end());
}

// Port, clock mask and data mask into ARG0+1, ARG1+1 and ARG3+1; a variable bit through $$D2BN.
TEST(PcKeyboardCode, SetUpOnceThenOneCallPerByte) {
  auto r = compileStatements("16F84", {"DEFINE KV = AUTO", "DEFINE BV = AUTO", "PCKEYOUT RB, 0, BV, 28, KV",
                                       "PCKEYINP RB, 0, 1, KV"});
  ASSERT_EQ(r.error, 0);
  std::vector<std::string> want = {
      I("movlw", "6"),      I("movwf", "ARG0+1"), I("movlw", "1"),      I("movwf", "ARG1+1"),
      I("movf", "13,W"),    I("call", "$$D2BN"),  I("movf", "ERG,w"),   I("movwf", "ARG3+1"),
      I("movlw", "28"),     I("movwf", "ARG0"),   I("call", "$$PCKYO"), I("movf", "12,W"),
      I("movwf", "ARG0"),   I("call", "$$PCKYO"), I("movlw", "6"),      I("movwf", "ARG0+1"),
      I("movlw", "1"),      I("movwf", "ARG1+1"), I("movlw", "2"),      I("movwf", "ARG3+1"),
      I("call", "$$PCKYI"), I("movf", "ARG0,w"),  I("movwf", "12")};
  EXPECT_EQ(r.code, want);
}

// Both directions share the line set-up, the delay and the clock pulse, written once.
TEST(PcKeyboardCode, SharedPiecesAreWrittenOnce) {
  auto r = compileStatements("16F84", {"DEFINE KV = AUTO", "PCKEYOUT RB, 0, 1, 28", "PCKEYINP RB, 0, 1, KV"});
  ASSERT_EQ(r.error, 0);
  EXPECT_EQ(std::count(r.library.begin(), r.library.end(), LabelledInstructionLine("$$PCKYS", "movlw", "4")),
            1);
  auto fast = compileStatements("16F84", {"XTAL 20", "PCKEYOUT RB, 0, 1, 28"});
  ASSERT_EQ(fast.error, 0);
  EXPECT_EQ(
      std::count(fast.library.begin(), fast.library.end(), LabelledInstructionLine("$$PCKYW", "movlw", "40")),
      1);
}

struct ErrorCase {
  const char* device;
  std::vector<std::string> lines;
  int error;
};

class KeypadErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(KeypadErrors, ReportsTheNumber) {
  const ErrorCase& c = GetParam();
  std::vector<std::string> lines = {"DEFINE KV = AUTO", "DEFINE WV = AUTO AS WORD"};
  lines.insert(lines.end(), c.lines.begin(), c.lines.end());
  EXPECT_EQ(compileStatements(c.device, lines).error, c.error) << c.lines.back();
}

const ErrorCase kErrorCases[] = {
    {"16F84", {"INKEY KV"}, 49},
    {"16F84", {"INKEY KV", "DEFINE KEYS"}, 49},  // DEFINE KEYS must come first
    {"16F84", {"DEFINE KEYS RC"}, 11},           // no port C
    {"16F84", {"DEFINE KEYS RA"}, 11},           // five pins: no 4 x 4 matrix
    {"12F509", {"DEFINE KEYS"}, 11},             // GPIO has six pins
    {"16F877A", {"DEFINE KEYS RD"}, 0},
    {"16F84", {"DEFINE KEYS RB, 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17"}, 0},
    {"16F84", {"DEFINE KEYS RB, 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18"}, 14},
    {"16F84", {"DEFINE KEYS RB, 256"}, 16},
    {"16F84", {"DEFINE KEYS", "INKEY 5"}, 36},
    {"16F84", {"DEFINE KEYS", "INKEY WV"}, 36},
    {"16F84", {"DEFINE KEYS", "INKEY RB"}, 36},
    {"16F84", {"DEFINE KEYS", "INKEY"}, 14},
    {"16F84", {"DEFINE KEYS", "INKEY KV, KV"}, 14},
    {"16C54", {"PCKEYOUT RB, 0, 1, 65"}, 59},
    {"16C54", {"PCKEYINP RB, 0, 1, KV"}, 59},
    {"16F84", {"XTAL 1", "PCKEYOUT RB, 0, 1, 65"}, 60},
    {"16F84", {"XTAL 2", "PCKEYOUT RB, 0, 1, 65"}, 0},
    {"16F84", {"PCKEYOUT RB, 0, 1"}, 14},
    {"16F84", {"PCKEYINP RB, 0, 1"}, 14},
    {"16F84", {"PCKEYOUT RB, 0, 1, WV"}, 16},
    {"16F84", {"PCKEYINP RB, 0, 1, KV, WV"}, 16},
    {"16F84", {"PCKEYOUT RB, 0, 1, 256"}, 16},
    {"16F84", {"PCKEYOUT RB, 8, 1, 65"}, 11},
    {"16F84", {"PCKEYOUT KV, 0, 1, 65"}, 11},
    {"16F84", {"PCKEYINP RB, 0, 1, 65"}, 12},
    {"18F452", {"PCKEYOUT RB, 0, 1, 65"}, 0},    // FSR0 at the port, FSR1 at its direction register
    {"18F452", {"DEFINE KEYS", "INKEY KV"}, 0},  // INKEY reads its table with TBLRD there
    {"18F452", {"DEFINE KEYS RE"}, 11},
};

INSTANTIATE_TEST_SUITE_P(Statements, KeypadErrors, ::testing::ValuesIn(kErrorCases));

}  // namespace
}  // namespace ky::compiler
