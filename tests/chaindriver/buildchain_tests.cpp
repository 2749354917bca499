// The build chain against stand-in tools: order of the steps, command lines, the error file and
// every way a step can fail.
#include "chaindriver/buildchain.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/process.h"
#include "common/textfile.h"
#include "toolfolder.h"

namespace {

namespace fs = std::filesystem;
using ky::BuildChain;
using ky::BuildStep;
using ky::ToolEnd;
using kytest::ToolFolder;
using Tools = std::vector<std::string>;

constexpr std::chrono::milliseconds kShortTick{10};

class BuildChainTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so m_folder exists before m_cwd is made from its
  // source folder and before m_chain takes its program folder. The short tick keeps CheckError's
  // retries fast in every test that does not set its own interval.
  BuildChainTest() : m_cwd(m_folder.sourceFolder()) { m_chain.setTickInterval(kShortTick); }

  ToolFolder m_folder;
  kytest::CurrentFolder m_cwd;
  BuildChain m_chain{m_folder.programFolder()};
};

// One input name for baseFor and the base it must yield.
struct BaseCase {
  const char* name;
  const char* base;  // relative to the current folder unless it starts with "/"
};

class BaseNameTest : public BuildChainTest, public ::testing::WithParamInterface<BaseCase> {};

// Only the file name is cut at its first dot, and the result is made absolute. For example,
// "blink.old.bas" gives cwd + "/blink", while "/x/rel1.2/blink.bas" keeps the dot in its folder
// name. "sub\\blink.BAS" becomes "sub/blink", and "./sub/../blink.bas" collapses to "blink".
TEST_P(BaseNameTest, CutsOnlyTheFileNameAtItsFirstDot) {
  std::string expected = GetParam().base;
  // Relative expectations are completed with the current folder, which the fixture set to the
  // source folder.
  if (expected.front() != '/') expected = fs::current_path().string() + "/" + expected;
  EXPECT_EQ(BuildChain::baseFor(GetParam().name), expected);
}

INSTANTIATE_TEST_SUITE_P(Names, BaseNameTest,
                         ::testing::Values(BaseCase{"blink", "blink"}, BaseCase{"blink.bas", "blink"},
                                           BaseCase{"blink.old.bas", "blink"},
                                           BaseCase{"my prog.bas", "my prog"},
                                           BaseCase{"sub\\blink.BAS", "sub/blink"},
                                           BaseCase{"./sub/../blink.bas", "blink"},
                                           BaseCase{"/x/rel1.2/blink.bas", "/x/rel1.2/blink"}));

// Fixed order and argument lists: the compiler gets the base and "/E", while the pager and the
// assembler get the base alone. All three start in the program folder, and the Using line written
// by the tools is read from the last step's check.
TEST_F(BuildChainTest, RunsTheThreeToolsFromTheProgramFolderWithTheirArguments) {
  m_folder.addAllTools(kytest::does::kWriteUsing);
  m_folder.addSource("blink.bas");
  ky::BuildResult r = m_chain.run("blink");

  EXPECT_FALSE(r.failed);
  EXPECT_FALSE(r.startFailed());
  ASSERT_EQ(r.steps.size(), 3u);
  const std::string base = m_folder.sourceFolder() + "blink";
  // The recorded folder of each call is compared with the canonical form of the program folder.
  const std::string prog = fs::canonical(m_folder.programFolder()).string();
  std::vector<kytest::Call> calls = m_folder.calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].tool, "Ky_DOD16");
  EXPECT_EQ(calls[0].args, (Tools{base, "/E"}));
  EXPECT_EQ(calls[1].tool, "Ve_DIVI0");
  EXPECT_EQ(calls[1].args, (Tools{base}));
  EXPECT_EQ(calls[2].tool, "Za_ZUZ16");
  EXPECT_EQ(calls[2].args, (Tools{base}));
  for (const kytest::Call& c : calls) EXPECT_EQ(c.folder, prog) << c.tool;
  EXPECT_EQ(r.steps.back().check.usingLine, "Using 16F84");
}

// The folder's call log accumulates across runs, so after two runs entries 3 to 5 belong to the
// run with the ".bas" name.
TEST_F(BuildChainTest, NameWithAndWithoutExtensionGiveTheSameCommandLines) {
  m_folder.addAllTools();
  m_folder.addSource("blink.bas");
  m_chain.run("blink");
  std::vector<kytest::Call> first = m_folder.calls();
  m_chain.run("blink.bas");
  std::vector<kytest::Call> all = m_folder.calls();
  ASSERT_EQ(first.size(), 3u);
  ASSERT_EQ(all.size(), 6u);
  // Each of the second run's calls must match the first run's call at the same step.
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(all[i + 3].args, first[i].args) << first[i].tool;
}

// A folder of its own, named with a blank, so that both the folder and the file name carry one.
// Its CurrentFolder replaces the fixture's current folder for this test.
TEST_F(BuildChainTest, ABlankInFolderAndFileNameReachesTheToolsAsOneArgument) {
  ToolFolder folder("my work");
  kytest::CurrentFolder cwd(folder.sourceFolder());
  folder.addAllTools();
  folder.addSource("my prog.bas");
  BuildChain chain(folder.programFolder());
  ky::BuildResult r = chain.run("my prog.bas");

  EXPECT_FALSE(r.failed);
  std::vector<kytest::Call> calls = folder.calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].args, (Tools{folder.sourceFolder() + "my prog", "/E"}));
}

// The tools are added under differently cased names and the source as BLINK.BAS. toolsRun reports
// each tool by the name it has on disk.
TEST_F(BuildChainTest, FindsToolsAndSourceWithoutRegardToCase) {
  for (const char* tool : {"KY_DOD16", "ve_divi0", "Za_Zuz16"}) m_folder.addTool(tool, "");
  m_folder.addSource("BLINK.BAS");
  ky::BuildResult r = m_chain.run("blink");
  EXPECT_FALSE(r.failed);
  EXPECT_EQ(m_folder.toolsRun(), (Tools{"KY_DOD16", "ve_divi0", "Za_Zuz16"}));
}

// The stale file is named in lower case, and afterwards the upper-case ".ERR" exists. The old text
// is gone, so no old error can fail this build.
TEST_F(BuildChainTest, AnOldErrorFileIsDeletedBeforeTheBuild) {
  m_folder.addAllTools();
  m_folder.addSource("blink.bas");
  m_folder.writeFile(m_folder.sourceFolder() + "blink.err", "BLINK.BAS (3): ERROR: old\r\n");
  ky::BuildResult r = m_chain.run("blink");
  EXPECT_FALSE(r.failed);
  // Tools that write nothing leave the empty file the check creates.
  EXPECT_TRUE(r.errorFileLines().empty());
  EXPECT_TRUE(fs::exists(m_folder.sourceFolder() + "blink.ERR"));
}

// The tool that writes an ERROR line, the tools expected to have run (up to and including that
// one), and the line number it writes.
struct FailingStepCase {
  const char* failingTool;
  Tools toolsRun;
  int errorLine;
};

class FailingStepTest : public BuildChainTest, public ::testing::WithParamInterface<FailingStepCase> {};

TEST_P(FailingStepTest, AnErrorLineStopsTheChainAfterThatStep) {
  const FailingStepCase& c = GetParam();
  m_folder.addAllTools(kytest::does::kWriteUsing);
  m_folder.addTool(c.failingTool, kytest::does::writeError(c.errorLine));
  m_folder.addSource("blink.bas");
  ky::BuildResult r = m_chain.run("blink.bas");

  EXPECT_TRUE(r.failed);
  EXPECT_FALSE(r.startFailed());
  EXPECT_EQ(m_folder.toolsRun(), c.toolsRun);
  ASSERT_EQ(r.steps.size(), c.toolsRun.size());
  const ky::ErrorCheck& check = r.steps.back().check;
  EXPECT_TRUE(check.failed);
  EXPECT_EQ(check.errorLine, c.errorLine);
  EXPECT_NE(check.errorText.find("ERROR: unknown statement"), std::string::npos);
  EXPECT_EQ(r.errorFileLines(), check.lines);
}

INSTANTIATE_TEST_SUITE_P(Steps, FailingStepTest,
                         ::testing::Values(FailingStepCase{"Ky_DOD16", {"Ky_DOD16"}, 17},
                                           FailingStepCase{"Ve_DIVI0", {"Ky_DOD16", "Ve_DIVI0"}, 120},
                                           FailingStepCase{
                                               "Za_ZUZ16", {"Ky_DOD16", "Ve_DIVI0", "Za_ZUZ16"}, 4}));

// With no source, startCode stays 0 but startFailed is still true, so it also covers a missing
// source. The left-over file's text does not come back through errorFileLines.
TEST_F(BuildChainTest, AMissingSourceStartsNothing) {
  m_folder.addAllTools();
  m_folder.writeFile(m_folder.sourceFolder() + "blink.ERR", "left over\r\n");
  ky::BuildResult r = m_chain.run("blink");
  EXPECT_TRUE(r.sourceMissing);
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.startCode, 0);
  EXPECT_TRUE(r.startFailed());
  EXPECT_TRUE(r.steps.empty());
  EXPECT_TRUE(m_folder.calls().empty());
  EXPECT_TRUE(r.errorFileLines().empty());
}

// An empty name must not turn into the bare ".ERR" file, which survives untouched.
TEST_F(BuildChainTest, WithoutANameNothingIsDeletedOrStarted) {
  m_folder.addAllTools();
  m_folder.writeFile(m_folder.sourceFolder() + ".ERR", "someone else's\r\n");
  ky::BuildResult r = m_chain.run("");
  EXPECT_TRUE(r.sourceMissing);
  EXPECT_TRUE(r.failed);
  EXPECT_TRUE(m_folder.calls().empty());
  EXPECT_TRUE(fs::exists(m_folder.sourceFolder() + ".ERR"));
  EXPECT_TRUE(r.errorFileLines().empty());
}

// present selects between a file without execute permission and no file at all. startCode is the
// code expected in the result.
struct StartFailureCase {
  const char* tool;
  bool present;  // present but not executable, or absent
  int startCode;
  Tools toolsRun;
};

class StartFailureTest : public BuildChainTest, public ::testing::WithParamInterface<StartFailureCase> {};

// The step that could not start is still recorded, as NotStarted, after the steps that ran. The
// message carries the start code in a fixed text.
TEST_P(StartFailureTest, AToolThatCannotStartFailsTheBuildWithItsCode) {
  const StartFailureCase& c = GetParam();
  m_folder.addAllTools(kytest::does::kWriteUsing);
  if (c.present) m_folder.addNonExecutable(c.tool);
  else m_folder.removeTool(c.tool);
  m_folder.addSource("blink.bas");
  ky::BuildResult r = m_chain.run("blink");

  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.startCode, c.startCode);
  EXPECT_TRUE(r.startFailed());
  EXPECT_EQ(m_folder.toolsRun(), c.toolsRun);
  ASSERT_FALSE(r.steps.empty());
  EXPECT_EQ(r.steps.back().end, ToolEnd::NotStarted);
  EXPECT_EQ(ky::startFailureMessage(r.startCode),
            "Error in ShellExecute! error " + std::to_string(c.startCode));
}

INSTANTIATE_TEST_SUITE_P(
    Tools, StartFailureTest,
    ::testing::Values(StartFailureCase{"Ky_DOD16", false, ky::kStartNotFound, {}},
                      StartFailureCase{"Ve_DIVI0", false, ky::kStartNotFound, {"Ky_DOD16"}},
                      StartFailureCase{"Za_ZUZ16", true, ky::kStartNotExecutable, {"Ky_DOD16", "Ve_DIVI0"}}));

// The caller's list replaces the default three steps. Here the pager is skipped, and each step in
// the result keeps its own BuildStep.
TEST_F(BuildChainTest, TheCallerChoosesTheSteps) {
  m_folder.addAllTools();
  m_folder.addSource("blink.bas");
  ky::BuildResult r = m_chain.run("blink", {BuildStep::Compiler, BuildStep::Assembler});
  EXPECT_FALSE(r.failed);
  EXPECT_EQ(m_folder.toolsRun(), (Tools{"Ky_DOD16", "Za_ZUZ16"}));
  ASSERT_EQ(r.steps.size(), 2u);
  EXPECT_EQ(r.steps[1].step, BuildStep::Assembler);
}

TEST_F(BuildChainTest, AStepAloneNeedsItsOwnInput) {
  m_folder.addAllTools();
  m_folder.addSource("blink.bas");
  ky::BuildResult r = m_chain.run("blink", {BuildStep::Assembler});
  EXPECT_TRUE(r.sourceMissing);
  EXPECT_TRUE(m_folder.calls().empty());

  m_folder.writeFile(m_folder.sourceFolder() + "blink.src", "  END\r\n");
  r = m_chain.run("blink", {BuildStep::Assembler});
  EXPECT_FALSE(r.failed);
  // The first run started nothing, so the accumulated log holds just this run's tool.
  EXPECT_EQ(m_folder.toolsRun(), (Tools{"Za_ZUZ16"}));
}

struct ToolEndCase {
  const char* behaviour;
  ToolEnd end;
};

class ToolEndTest : public BuildChainTest, public ::testing::WithParamInterface<ToolEndCase> {};

// The 300 ms timeout must cut a hanging compiler short; the 10 s bound fails the test if the chain
// waited on the tool instead. A crash is told apart from a timeout, and nothing after the compiler
// starts.
TEST_P(ToolEndTest, AToolThatDoesNotEndNormallyFailsItsStep) {
  m_folder.addAllTools();
  m_folder.addTool("Ky_DOD16", GetParam().behaviour);
  m_folder.addSource("blink.bas");
  m_chain.setToolTimeout(std::chrono::milliseconds(300));
  auto start = std::chrono::steady_clock::now();
  ky::BuildResult r = m_chain.run("blink");

  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_TRUE(r.failed);
  EXPECT_FALSE(r.startFailed());
  ASSERT_EQ(r.steps.size(), 1u);
  EXPECT_EQ(r.steps[0].end, GetParam().end);
  EXPECT_EQ(m_folder.toolsRun(), (Tools{"Ky_DOD16"}));
}

INSTANTIATE_TEST_SUITE_P(Ends, ToolEndTest,
                         ::testing::Values(ToolEndCase{kytest::does::kHang.c_str(), ToolEnd::TimedOut},
                                           ToolEndCase{kytest::does::kCrash.c_str(), ToolEnd::Crashed}));

// The pump is called repeatedly while a tool runs. Calling stop from its fifth call ends the
// hanging compiler, and the step is marked Stopped.
TEST_F(BuildChainTest, StopEndsTheRunningToolAndTheChain) {
  m_folder.addAllTools();
  m_folder.addTool("Ky_DOD16", kytest::does::kHang);
  m_folder.addSource("blink.bas");
  int pumped = 0;
  m_chain.setPump([&] {
    if (++pumped == 5) m_chain.stop();
  });
  ky::BuildResult r = m_chain.run("blink");
  EXPECT_TRUE(r.failed);
  ASSERT_EQ(r.steps.size(), 1u);
  EXPECT_EQ(r.steps[0].end, ToolEnd::Stopped);
  EXPECT_EQ(m_folder.toolsRun(), (Tools{"Ky_DOD16"}));
}

TEST_F(BuildChainTest, ThePumpRunsWhileAToolRuns) {
  m_folder.addAllTools("sleep 0.3\n");
  m_folder.addSource("blink.bas");
  int pumped = 0;
  m_chain.setPump([&] { ++pumped; });
  m_chain.run("blink");
  EXPECT_GT(pumped, 3);
}

// CheckError on its own: the file that cannot be opened at first, and the bound of six ticks.
class CheckErrorTest : public BuildChainTest {
 protected:
  // Base path passed to CheckError; the error file is base plus ".ERR".
  std::string base() const { return m_folder.sourceFolder() + "blink"; }
  std::string errorFile() const { return base() + ".ERR"; }
};

// With no error file at all, CheckError creates it empty and returns at once, with no tick.
TEST_F(CheckErrorTest, AMissingFileIsCreatedEmptyAndMeansNoError) {
  int ticks = 0;
  m_chain.setTick([&] { ++ticks; });
  ky::ErrorCheck check = m_chain.CheckError(base());
  EXPECT_FALSE(check.failed);
  EXPECT_TRUE(check.readable);
  EXPECT_EQ(ticks, 0);
  EXPECT_TRUE(fs::is_regular_file(errorFile()));
  EXPECT_EQ(fs::file_size(errorFile()), 0u);
}

TEST_F(CheckErrorTest, RetriesWhileTheFileCannotBeOpened) {
  fs::create_directory(errorFile());
  int ticks = 0;
  m_chain.setTick([&] {
    if (++ticks == 3) {
      fs::remove(errorFile());
      m_folder.writeFile(errorFile(), "BLINK.BAS (9): ERROR: late\r\n");
    }
  });
  ky::ErrorCheck check = m_chain.CheckError(base());
  EXPECT_EQ(ticks, 3);
  EXPECT_TRUE(check.readable);
  EXPECT_TRUE(check.failed);
  EXPECT_EQ(check.errorLine, 9);
}

// When the file never opens, exactly kErrorFileTicks ticks pass, and an unreadable file counts as
// a failed check.
TEST_F(CheckErrorTest, GivesUpAfterSixTicksAndCountsThatAsAnError) {
  fs::create_directory(errorFile());
  int ticks = 0;
  m_chain.setTick([&] { ++ticks; });
  ky::ErrorCheck check = m_chain.CheckError(base());
  EXPECT_EQ(ticks, BuildChain::kErrorFileTicks);
  EXPECT_FALSE(check.readable);
  EXPECT_TRUE(check.failed);
}

// Without setTick, each default tick waits the interval and calls the pump. Six unopenable tries
// at 50 ms take at least 300 ms, with at least one pump per tick.
TEST_F(CheckErrorTest, TheDefaultTickWaitsItsIntervalAndPumps) {
  fs::create_directory(errorFile());
  int pumped = 0;
  m_chain.setPump([&] { ++pumped; });
  m_chain.setTickInterval(std::chrono::milliseconds(50));
  auto start = std::chrono::steady_clock::now();
  m_chain.CheckError(base());
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(6 * 50));
  EXPECT_GE(pumped, BuildChain::kErrorFileTicks);
}

TEST_F(CheckErrorTest, TheLastErrorLineDecidesAndUsingIsKept) {
  m_folder.writeFile(errorFile(),
                     "Using 16F628\r\nBLINK.BAS (3): ERROR: first\r\nUsing 16F84\r\n"
                     "BLINK.BAS (12): ERROR: second\r\nend\r\n");
  ky::ErrorCheck check = m_chain.CheckError(base());
  EXPECT_TRUE(check.failed);
  EXPECT_EQ(check.errorLine, 12);
  EXPECT_EQ(check.errorText, "BLINK.BAS (12): ERROR: second");
  EXPECT_EQ(check.usingLine, "Using 16F84");
  EXPECT_EQ(check.lines.size(), 5u);
}

}  // namespace
