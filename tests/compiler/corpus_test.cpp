// Inputs that once broke the compiler (found by the fuzzer, or written by hand for the same
// purpose): each must end in a result file and an ERR file that tells success or an ERROR line,
// with no file written beside NAME's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "common/errorfile.h"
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
    std::set<std::string> allowed = {"FUZZ.bas", "FUZZ.SRC", "FUZZ.ERR", "FUZZ.DBG",
                                     "FUZZ.tds", "$$$RES.TC$", "DEFAULT.EQU",
                                     "KY_DOD16.EQU"};
    for (const auto& e : fs::recursive_directory_iterator(dir.path()))
      EXPECT_TRUE(allowed.count(e.path().filename().string())) << e.path();
  }
}

}  // namespace
}  // namespace ky::compiler
