// Inputs that once broke the compiler (found by the fuzzer, or written by hand for the same
// purpose): each must end in a result file and an ERR file that tells success or an ERROR line,
// with no file written beside NAME's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>

#include "common/errorfile.h"
#include "common/process.h"
#include "common/textfile.h"
#include "test_util.h"

namespace ky::compiler {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> corpusFiles() {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(KY_CORPUS_DIR))
    if (e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(BadInput, CorpusIsNotEmpty) { EXPECT_FALSE(corpusFiles().empty()); }

TEST(BadInput, EveryCorpusInputEndsInAResult) {
  for (const fs::path& input : corpusFiles()) {
    SCOPED_TRACE(input.filename().string());
    test::ScratchFolder dir;
    dir.write("FUZZ.bas", *readBytes(input.string()));
    auto r = dir.run({"FUZZ", "/R"});
    ASSERT_TRUE(r.result == 0 || r.result == 1) << r.result;
    auto err = readLines((dir.path() / "FUZZ.ERR").string());
    ASSERT_TRUE(err);
    ErrorReport report = parseErrorLines(*err);
    EXPECT_EQ(report.failed, r.result == 1);
    std::set<std::string> allowed = {"FUZZ.bas", "FUZZ.SRC",   "FUZZ.ERR",    "FUZZ.DBG",
                                     "FUZZ.tds", "$$$RES.TC$", "DEFAULT.EQU", "KY_DOD16.EQU"};
    for (const auto& e : fs::recursive_directory_iterator(dir.path()))
      EXPECT_TRUE(allowed.count(e.path().filename().string())) << e.path();
  }
}

bool hasAsmBlock(const std::vector<std::string>& lines) {
  for (const std::string& l : lines) {
    size_t at = l.find_first_not_of(" \t");
    if (at != std::string::npos && (l.compare(at, 3, "ASM") == 0 || l.compare(at, 3, "asm") == 0) &&
        (l.size() == at + 3 || l[at + 3] == ' ' || l[at + 3] == '\r'))
      return true;
  }
  return false;
}

void pageAndAssemble(test::ScratchFolder& dir) {
  for (const char* tool : {"Ve_DIVI0", "Za_ZUZ16"}) {
    auto started = startProcess(std::string(KY_PROGRAM_DIR) + "/" + tool, {"FUZZ"}, dir.path().string());
    ASSERT_TRUE(started.ok());
    auto status = waitProcess(started.pid, {}, std::chrono::seconds(20));
    ASSERT_TRUE(status.has_value());
    auto err = readLines((dir.path() / "FUZZ.ERR").string());
    EXPECT_EQ(*status, 0) << tool << ": " << (err ? parseErrorLines(*err).text : "");
  }
}

// What the compiler accepts must get through the pager and the assembler as well (the fuzz
// target checks the same on every input it makes); an ASM block's text is the user's own.
TEST(BadInput, WhatCompilesAlsoAssembles) {
  int assembled = 0;
  for (const fs::path& input : corpusFiles()) {
    SCOPED_TRACE(input.filename().string());
    test::ScratchFolder dir;
    dir.write("FUZZ.bas", *readBytes(input.string()));
    auto lines = readLines(input.string());
    // with the shipped data files, which the pager and the assembler read as well
    bool accepted = dir.run({"FUZZ", "/R"}, "", std::string(KY_DATA_DIR) + "/").result == 0;
    if (!accepted || !lines || hasAsmBlock(*lines)) continue;
    pageAndAssemble(dir);
    ++assembled;
  }
  EXPECT_GT(assembled, 0);
}

// Each 16-bit product past page 0 calls $$MLY16 there, and the pager puts four page selects
// around the call: the compiler's size estimate must count them, or it passes programs that
// the pager then finds too long. 512 products fill 8190 of the 16F877A's 8192 words.
TEST(BadInput, AProgramTheCompilerAcceptsFitsAfterPaging) {
  int accepted = 0, refused = 0;
  for (int products : {500, 512, 513, 514, 520}) {
    SCOPED_TRACE(products);
    std::string text =
        "DEFINE DEVICE = 16F877A, WDT_OFF\r\nDEFINE VW = AUTO AS WORD\r\nDEFINE VX = AUTO AS WORD\r\n";
    for (int k = 0; k < products; ++k) text += "LET VW = VW * VX\r\n";
    test::ScratchFolder dir;
    dir.write("FUZZ.bas", text);
    if (dir.run({"FUZZ", "/R"}, "", std::string(KY_DATA_DIR) + "/").result != 0) {
      ++refused;
      continue;
    }
    ++accepted;
    pageAndAssemble(dir);
  }
  EXPECT_GT(accepted, 0);
  EXPECT_GT(refused, 0);
}

// READDATA names its own page in PCLATH again after the reader. With the movlw in the last word
// of page 0, the pager's select for page 1 comes between it and the movwf, and the code goes on
// in page 1: the value must be 08h, or the next jump inside the statement lands in page 0.
TEST(BadInput, ThePageAfterReadDataIsThePageTheCodeGoesOnIn) {
  test::ScratchFolder dir;
  dir.write("FUZZ.bas",
            "DEFINE DEVICE = 16F877A, WDT_OFF\r\nDEFINE ARITH32 = AUTO\r\nDEFINE AA = AUTO\r\n"
            "DEFINE XD = AUTO AS DWORD\r\nDATA 7, 9\r\nLET XD = 1\r\nASM\r\n ORG 07F9h\r\nENDASM\r\n"
            "READDATA AA\r\nROTR XD\r\n");
  ASSERT_EQ(dir.run({"FUZZ", "/R"}, "", std::string(KY_DATA_DIR) + "/").result, 0);
  pageAndAssemble(dir);
  auto listing = readLines((dir.path() / "FUZZ.LST").string());
  ASSERT_TRUE(listing.has_value());
  auto at = std::find_if(listing->begin(), listing->end(),
                         [](const std::string& l) { return l.starts_with("07FF "); });
  ASSERT_NE(at, listing->end());
  EXPECT_NE(at->find("movlw"), std::string::npos) << *at;
  EXPECT_EQ(at->substr(5, 4), "3008") << *at;  // movlw 08h
}

}  // namespace
}  // namespace ky::compiler
