// DATA, RESTORE, READDATA, LOOKUP and LOOKDN: the code forms a simulated run cannot tell apart
// (the page bits after READDATA) and every error of the statements. Their behaviour is run in
// gpsim by tests/sim/data_*.bas and lookup_*.bas.
#include <gtest/gtest.h>

#include "test_util.h"

namespace ky::compiler {
namespace {

using test::compileStatements;
using test::I;

std::string values(int first, int count) {
  std::string text;
  for (int k = 0; k < count; ++k) text += (k ? ", " : "") + std::to_string((first + k) & 255);
  return text;
}

// n DATA values in lines of 40.
std::vector<std::string> dataLines(int n) {
  std::vector<std::string> lines;
  for (int done = 0; done < n; done += 40) lines.push_back("DATA " + values(done, std::min(40, n - done)));
  return lines;
}

std::vector<std::string> join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(DataTables, RestoreTakesTheLabelsDataPosition) {
  auto r = compileStatements("16F84", join(dataLines(300), {"LBL: DATA 1", "RESTORE LBL", "RESTORE"}));
  ASSERT_EQ(r.error, 0);
  std::vector<std::string> want = {"LBL",
                                   I("movlw", "44"),
                                   I("movwf", "datptr_"),
                                   I("movlw", "1"),
                                   I("movwf", "datptr_+1"),
                                   I("clrf", "datptr_"),
                                   I("clrf", "datptr_+1")};
  EXPECT_EQ(r.code, want);
}

// On one page the page bits are clear anyway; on a paged part they must name this page again.
TEST(DataTables, ReadDataRestoresThePageBits) {
  const std::vector<std::string> program = {"DEFINE BV = AUTO", "READDATA BV", "DATA 1"};
  auto single = compileStatements("16F84", program);
  ASSERT_EQ(single.error, 0);
  EXPECT_EQ(single.code, (std::vector<std::string>{I("lcall", "$$DATRD"), I("movwf", "12"), I("movlw", "248"),
                                                   I("andwf", "pclath")}));
  auto paged = compileStatements("16F877A", program);
  ASSERT_EQ(paged.error, 0);
  EXPECT_EQ(paged.code, (std::vector<std::string>{I("lcall", "$$DATRD"), I("movwf", "32"),
                                                  I("movlw", "(($ + 1) >> 8) & 18h"), I("movwf", "pclath")}));
}

struct ErrorCase {
  const char* device;
  std::vector<std::string> lines;
  int error;
};

TEST(DataTables, EachErrorHasItsNumber) {
  const std::string v47 = values(1, 47);
  std::vector<std::string> fullTables;
  for (int k = 0; k < 6; ++k) fullTables.push_back("LOOKUP BV 0 " + values(1, 40));
  const ErrorCase kCases[] = {
      {"12F509", {"DATA 1"}, 59},
      {"12F509", {"RESTORE"}, 59},
      {"12F509", {"DEFINE BV = AUTO", "READDATA BV"}, 59},
      {"16F84", {"DATA 256"}, 16},
      {"16F84", dataLines(2049), 54},
      // lifted, 2049 values still need their 2049 words: 16F84 has 1024
      {"16F877A", join({"$NDABO"}, dataLines(2049)), 0},
      {"16F84", join({"$NDABO"}, dataLines(2049)), 29},
      {"16F84", join(dataLines(2048), {"LBL: DATA 1", "RESTORE LBL"}), 54},
      {"16F84", {"L1: DATA 1", "L2: DATA 2", "RESTORE L1 L2"}, 14},
      {"16F84", {"RESTORE NOWHERE"}, 20},
      {"16F84", {"READDATA"}, 14},
      {"16F84", {"READDATA 5"}, 12},
      // no DATA: no reader either, which the assembler would find missing
      {"16F84", {"DEFINE BV = AUTO", "READDATA BV"}, 17},
      {"18F452", {"DEFINE BV = AUTO", "READDATA BV"}, 17},
      {"16F84", {"DEFINE BV = AUTO", "LOOKUP BV 1"}, 14},
      {"16F84", {"LOOKUP 5 1 2 3"}, 12},
      {"16F84", {"DEFINE BV = AUTO", "DEFINE WV = AUTO AS WORD", "LOOKUP BV WV 1 2"}, 16},
      {"16F84", {"DEFINE BV = AUTO", "LOOKUP BV 0 1 256"}, 16},
      {"16F84", {"DEFINE BV = AUTO", "LOOKUP BV 300 1 2"}, 16},
      {"16F84", {"DEFINE BV = AUTO", "DEFINE WV = AUTO AS WORD", "LOOKDN BV 1 2 WV"}, 16},
      {"16F84", {"DEFINE BV = AUTO", "LOOKDN BV 1"}, 14},
      {"16F84", join({"DEFINE BV = AUTO"}, fullTables), 14},
  };
  for (const ErrorCase& c : kCases) {
    auto r = compileStatements(c.device, c.lines);
    EXPECT_EQ(r.error, c.error) << c.device << " " << c.lines.back();
  }
}

}  // namespace
}  // namespace ky::compiler
