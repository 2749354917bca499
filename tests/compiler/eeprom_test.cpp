// EEDATA, READ and WRITE: the EEPROM line, the statement code per register layout, every error,
// and for the serial-EEPROM parts (which gpsim does not model) the whole generated text as golden
// files. The internal EEPROM's behaviour is run in gpsim by tests/sim/eeprom_*.bas.
#include <gtest/gtest.h>

#include <algorithm>

#include "test_util.h"

namespace ky::compiler {
namespace {

using test::compileStatements;
using test::I;

TEST(Eeprom, EedataWritesTheEepromLine) {
  auto r = compileStatements("16F84", {"EEDATA(0) 1, 2, 3", "EEDATA(60) $FF, %101"});
  ASSERT_EQ(r.error, 0);
  EXPECT_EQ(r.code, (std::vector<std::string>{"          EEPROM[0] 1,2,3", "          EEPROM[60] 255,5"}));
}

// The registers' banks come from the device symbols: bank 0 on the 16F84, bank 1 on the
// 16F628A, bank 2 on the 16F877A.
TEST(Eeprom, WriteSelectsTheRegisterBanks) {
  struct Case {
    const char* device;
    std::vector<std::string> code;
  };
  const Case kCases[] = {
      {"16F84",
       {I("call", "$$PRGW"), I("movlw", "3"), I("movwf", "9"), I("movlw", "7"), I("movwf", "8"),
        I("call", "$$PRG")}},
      // the register bank stays selected over the literal load between the two stores
      {"16F628A",
       {I("call", "$$PRGW"), I("movlw", "3"), I("bsf", "status,5"), I("movwf", "27"), I("movlw", "7"),
        I("movwf", "26"), I("bcf", "status,5"), I("call", "$$PRG")}},
      {"16F877A",
       {I("call", "$$PRGW"), I("movlw", "3"), I("bsf", "status,6"), I("movwf", "13"), I("movlw", "7"),
        I("movwf", "12"), I("bcf", "status,6"), I("call", "$$PRG")}},
  };
  for (const Case& c : kCases) {
    auto r = compileStatements(c.device, {"WRITE 3 7"});
    ASSERT_EQ(r.error, 0) << c.device;
    EXPECT_EQ(r.code, c.code) << c.device;
  }
}

TEST(Eeprom, EachErrorHasItsNumber) {
  struct Case {
    const char* device;
    const char* statement;
    int error;
  };
  // clang-format off
  const Case kCases[] = {
      {"16F84", "READ 1", 14},          {"16F84", "READ 1 BV 2", 14},     {"16F84", "WRITE 1", 14},
      {"16F84", "READ 1 5", 12},        {"16F84", "READ 1 WV", 16},       {"16F84", "READ WV BV", 16},
      {"16F84", "WRITE WV 1", 16},      {"16F84", "WRITE 1 WV", 16},      {"16F84", "WRITE 1 256", 16},
      {"16C54", "READ 1 BV", 21},       {"16F628", "EEDATA 1, 2", 17},    {"16F84", "EEDATA (0) 1", 17},
      {"16F84", "EEDATA(0) 1,2,3,4,5,6,7,8", 0},
      {"16F84", "EEDATA(0) 1,2,3,4,5,6,7,8,9", 14},
      {"16C54", "EEDATA(0) 1", 21},     {"16F84", "EEDATA(0) 256", 16},   {"12E673", "READ 1 5", 12},
  };
  // clang-format on
  for (const Case& c : kCases) {
    auto r = compileStatements(c.device, {c.statement}, {});
    if (std::string(c.device) != "16C54" && std::string(c.device) != "12E673")
      r = compileStatements(c.device, {"DEFINE BV = AUTO", "DEFINE WV = AUTO AS WORD", c.statement});
    EXPECT_EQ(r.error, c.error) << c.device << " " << c.statement;
  }
}

// Golden: the statements, the start-up lines and the routines of each serial-EEPROM family.
class SerialEeprom : public ::testing::TestWithParam<const char*> {};

TEST_P(SerialEeprom, GeneratedText) {
  auto r = compileStatements(GetParam(), {"DEFINE BV = AUTO", "WRITE 5 BV", "READ 5 BV"});
  ASSERT_EQ(r.error, 0);
  std::vector<std::string> lines = r.code;
  lines.push_back(";---- runtime");
  lines.insert(lines.end(), r.library.begin(), r.library.end());
  EXPECT_TRUE(test::MatchesGolden(lines, std::string("serial_eeprom_") + GetParam() + ".src"));
}

INSTANTIATE_TEST_SUITE_P(Families, SerialEeprom, ::testing::Values("16E623", "12E519", "12E673"));

// The start-up code raises both lines before the program uses them (on 16E62x parts the
// register at 90h also switches the EEPROM's supply on).
TEST(SerialEeprom, StartupRaisesTheLines) {
  struct Case {
    const char* device;
    std::vector<std::string> lines;
  };
  const Case kCases[] = {
      {"12E673", {I("bsf", "05H,6"), I("bsf", "05H,7")}},
      {"12E519", {I("bsf", "06H,6"), I("bsf", "06H,7")}},
      // bank 1 is still selected from the option register: the optimizer drops the bcf/bsf pair
      {"16E623", {I("movlw", "7"), I("movwf", "90H"), I("bcf", "status,5")}},
  };
  for (const Case& c : kCases) {
    test::ScratchFolder dir;
    dir.write("T.bas", "DEFINE DEVICE = " + std::string(c.device) + ", WDT_OFF\r\nWRITE 1 2\r\n");
    dir.run({"T", "/E"}, {}, std::string(KY_PROGRAM_DIR) + "/");
    auto src = test::readTextLines((dir.path() / "T.SRC").string());
    auto start = std::find(src.begin(), src.end(), "$_START   clrwdt");
    auto main = std::find(src.begin(), src.end(), ";*****  main program  *****");
    ASSERT_TRUE(start != src.end() && main != src.end()) << c.device;
    std::vector<std::string> startup(start, main);
    auto at = std::search(startup.begin(), startup.end(), c.lines.begin(), c.lines.end());
    EXPECT_NE(at, startup.end()) << c.device;
  }
}

// 12E51x parts wait in place: no delay routine is called, so $$IICW uses one call level only.
TEST(SerialEeprom, TwelveBitPartsDelayInline) {
  auto r = compileStatements("12E519", {"WRITE 5 7"});
  ASSERT_EQ(r.error, 0);
  auto calls = std::count_if(r.library.begin(), r.library.end(), [](const std::string& l) {
    return l.find("call      $$IIC") != std::string::npos && l.find("$$IICS") == std::string::npos &&
           l.find("$$IICT") == std::string::npos;
  });
  EXPECT_EQ(calls, 0);
  EXPECT_NE(std::find(r.library.begin(), r.library.end(), "$$IICOB1  decfsz    ARG3"), r.library.end());
}

}  // namespace
}  // namespace ky::compiler
