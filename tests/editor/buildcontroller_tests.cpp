// The editor's full build without a window: which steps run for which device and tools, and
// where an error is shown.
#include <gtest/gtest.h>

#include "common/textfile.h"
#include "editor/core/buildcontroller.h"
#include "fakechain.h"
#include "testdir.h"

namespace {

using namespace ky::tav;
using kytest::writeFile;

// Each test gets fresh program and project folders, holding the three tool scripts and a one-line
// blink.bas.
class BuildControllerTest : public ::testing::Test {
 protected:
  kytest::TempDir prog{"kybuildprog"};
  kytest::TempDir proj{"kybuildproj"};
  ky::BuildChain chain{prog.folder()};

  void SetUp() override {
    for (const char* tool : {"Ky_DOD16", "Ve_DIVI0", "Za_ZUZ16"})
      kytest::writeScript(prog / tool, kytest::kToolScript);
    writeFile(proj / "blink.bas", "LET A = 1\r\n");
  }
  std::string base() const { return proj / "blink"; }
  // The tool name is the text before the first '|' on each calls.log line. A missing log gives an
  // empty list.
  std::vector<std::string> toolsRun() const {
    std::vector<std::string> names;
    for (const auto& line : ky::readLines(prog / "calls.log").value_or(std::vector<std::string>{}))
      names.push_back(line.substr(0, line.find('|')));
    return names;
  }
};

TEST_F(BuildControllerTest, TheDeviceAndTheInstalledToolsChooseTheSteps) {
  struct Case {
    const char* device;
    bool pagerInstalled;
    std::vector<std::string> tools;
  } cases[] = {
      {"16F877A", true, {"Ky_DOD16", "Ve_DIVI0", "Za_ZUZ16"}},
      {"18F452", true, {"Ky_DOD16", "Za_ZUZ16"}},
      {"16F84", false, {"Ky_DOD16", "Za_ZUZ16"}},
  };
  // The pager step runs only for the 16F877A, and only when its program is installed. Its removal
  // in the last case would carry over into any case added after it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    kytest::fs::remove(prog / "calls.log");
    if (!c.pagerInstalled) kytest::fs::remove(prog / "Ve_DIVI0");
    // The compiler output names the device the build continues with.
    writeFile(prog / "Ky_DOD16.out", std::string("DEVICE    ") + c.device + "\r\n");
    BuildController build(chain, prog.folder());
    EXPECT_EQ(build.available(Tool::Pager), c.pagerInstalled);
    std::string askedFor;
    // The callback gets the main file's path without its extension and answers with the device.
    const BuildOutcome r = build.runFull(proj / "blink.bas", [&](const std::string& b) {
      askedFor = b;
      return c.device;
    });
    EXPECT_EQ(askedFor, base());  // asked once the compiler passed, for the main file's base
    EXPECT_EQ(toolsRun(), c.tools);
    EXPECT_TRUE(r.built());
    EXPECT_EQ(r.errorLine, 0);
    EXPECT_EQ(r.decidingStep.step, ky::BuildStep::Assembler);
  }
}

TEST_F(BuildControllerTest, AFailedStepStopsTheBuildAndNamesTheLineToShow) {
  const std::string mark = ";\xF8~\xF8";
  // The compiler's source names the BASIC line each piece of code came from.
  writeFile(prog / "Ky_DOD16.out", ";source file:   BLINK.BAS\r\n          DEVICE    16F877A\r\n" + mark +
                                       "00007LOOP: GOTO LOOP\r\n          goto      LOOP\r\n");
  struct Case {
    const char* tool;
    const char* errLine;
    size_t steps;
    int line;
    const char* extension;
  } cases[] = {
      {"Ky_DOD16", "BLINK.BAS (17): ERROR: '=' expected", 1, 17, ".bas"},
      {"Ve_DIVI0", "BLINK.SRC (2): ERROR: page overflow", 2, 2, ".src"},
      {"Za_ZUZ16", "BLINK.SRC (4): ERROR: program does not fit", 3, 7, ".bas"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.errLine);
    kytest::fs::remove(prog / "calls.log");
    for (const char* tool : {"Ky_DOD16", "Ve_DIVI0", "Za_ZUZ16"})
      kytest::fs::remove(prog / (std::string(tool) + ".err"));
    writeFile(prog / (std::string(c.tool) + ".err"), std::string(c.errLine) + "\r\n");
    // A stale .HEX must be deleted when a step fails, so an old program is never taken for this
    // build.
    writeFile(base() + ".HEX", ":00000001FF\r\n");  // left from an earlier build
    BuildController build(chain, prog.folder());
    const BuildOutcome r = build.runFull(proj / "blink.bas", [](const std::string&) { return "16F877A"; });
    EXPECT_EQ(toolsRun().size(), c.steps);
    EXPECT_FALSE(r.built());
    EXPECT_EQ(r.errorLine, c.line);
    EXPECT_EQ(r.errorExtension, c.extension);
    EXPECT_EQ(r.sizeLine, "");
    EXPECT_FALSE(kytest::fs::exists(base() + ".HEX"));  // no old program taken for this one
  }
}

TEST_F(BuildControllerTest, AMissingMainFileRunsNothing) {
  BuildController build(chain, prog.folder());
  bool asked = false;
  // Both a missing file and an empty name stop the build before any tool runs or the device is
  // asked for. For an empty name the reported file is only the extension.
  for (const std::string& main : {proj / "gone.bas", std::string()}) {
    const BuildOutcome r = build.runFull(main, [&](const std::string&) {
      asked = true;
      return "";
    });
    EXPECT_TRUE(r.sourceMissing);
    EXPECT_EQ(r.missingFile, main.empty() ? ".bas" : proj / "gone.bas");
    EXPECT_EQ(r.startCode, 0);
    EXPECT_FALSE(r.built());
  }
  EXPECT_FALSE(asked);
  EXPECT_TRUE(toolsRun().empty());
}

}  // namespace
