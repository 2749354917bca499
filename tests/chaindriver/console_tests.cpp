// Ky_BAS as a program: the command line, the choice of console or window, and console runs of
// the real executable, copied into a program folder of stand-in tools.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "chaindriver/driver.h"
#include "toolfolder.h"

namespace {

namespace fs = std::filesystem;
using kytest::kNoDisplay;
using kytest::Outcome;
using kytest::runProgram;
using kytest::ToolFolder;
using Tools = std::vector<std::string>;

// ---- command line and display -------------------------------------------------------------

struct CommandLineCase {
  // Arguments as passed to parseCommandLine.
  Tools args;
  bool console;
  bool nameGiven;
  const char* name;
};

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

// The first non-option argument is the name, so "a", "b" gives "a". "--" ends the options, so
// "--console" after it becomes the name. "--consol" is neither the switch nor the name. The switch
// may come before or after the name.
TEST_P(CommandLineTest, TakesTheFirstNameAndTheConsoleSwitch) {
  ky::DriverOptions o = ky::parseCommandLine(GetParam().args);
  EXPECT_EQ(o.console, GetParam().console);
  EXPECT_EQ(o.nameGiven, GetParam().nameGiven);
  EXPECT_EQ(o.name, GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Args, CommandLineTest,
    ::testing::Values(CommandLineCase{{"blink"}, false, true, "blink"},
                      CommandLineCase{{"--console", "blink.bas"}, true, true, "blink.bas"},
                      CommandLineCase{{"my prog.bas", "--console"}, true, true, "my prog.bas"},
                      CommandLineCase{{"--", "--console"}, false, true, "--console"},
                      CommandLineCase{{"a", "b"}, false, true, "a"}, CommandLineCase{{}, false, false, ""},
                      CommandLineCase{{"--console"}, true, false, ""},
                      CommandLineCase{{"--consol", "blink"}, false, true, "blink"}));

// Three environment values and whether windowPossible must allow a window for them.
struct DisplayCase {
  ky::DisplayEnvironment env;
  bool window;
};

class DisplayTest : public ::testing::TestWithParam<DisplayCase> {};

// From the cases: a window needs the first or second value set, unless the third names "offscreen"
// or "minimal". "vnc" allows one with neither set, and "xcb" does not.
TEST_P(DisplayTest, AWindowOnlyWhereSomeoneCanSeeIt) {
  EXPECT_EQ(ky::windowPossible(GetParam().env), GetParam().window);
}

INSTANTIATE_TEST_SUITE_P(
    Environments, DisplayTest,
    ::testing::Values(DisplayCase{{"", "", ""}, false}, DisplayCase{{":0", "", ""}, true},
                      DisplayCase{{"", "wayland-0", ""}, true}, DisplayCase{{":0", "", "offscreen"}, false},
                      DisplayCase{{":0", "", "minimal:enable_fonts"}, false},
                      DisplayCase{{"", "", "xcb"}, false}, DisplayCase{{"", "", "vnc:size=800x600"}, true}));

// ---- the executable -------------------------------------------------------------------------

class ConsoleTest : public ::testing::Test {
 protected:
  ConsoleTest() {
    m_program = m_folder.programFolder() + "Ky_BAS";
    fs::copy_file(KY_BAS_PATH, m_program);
    m_folder.addAllTools(kytest::does::kWriteUsing);
  }

  // Runs in the source folder; by default with an environment that has no display.
  Outcome run(const Tools& args, const std::map<std::string, std::string>& env = kNoDisplay) {
    return runProgram(m_program, args, m_folder.sourceFolder(), env);
  }

  ToolFolder m_folder{"my work"};
  std::string m_program;
};

// A name without an extension and with a blank builds quietly. The compiler receives the absolute
// base, still as one argument.
TEST_F(ConsoleTest, ASuccessfulBuildIsQuietAndExitsZero) {
  m_folder.addSource("my prog.bas");
  Outcome r = run({"--console", "my prog"});
  EXPECT_EQ(r.exitCode, ky::kExitBuilt);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(m_folder.toolsRun(), (Tools{"Ky_DOD16", "Ve_DIVI0", "Za_ZUZ16"}));
  ASSERT_FALSE(m_folder.calls().empty());
  EXPECT_EQ(m_folder.calls()[0].args, (Tools{m_folder.sourceFolder() + "my prog", "/E"}));
}

// The error file is echoed on standard error: the Using line as it stands, and the ERROR line as
// FILE:LINE: error. A compiler failure stops the chain before the pager starts.
TEST_F(ConsoleTest, ACompilerErrorPrintsTheErrorFileAndSkipsThePager) {
  m_folder.addTool("Ky_DOD16", kytest::does::writeError(17));
  m_folder.addSource("blink.bas");
  Outcome r = run({"--console", "blink.bas"});
  EXPECT_EQ(r.exitCode, ky::kExitFailed);
  EXPECT_NE(r.err.find("Using 16F84\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(m_folder.sourceFolder() + "blink:17: error: unknown statement\n"), std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("ShellExecute"), std::string::npos) << r.err;
  EXPECT_EQ(m_folder.toolsRun(), (Tools{"Ky_DOD16"}));
}

// The error file as each tool writes it, and what the console makes of it: the compiler's lines
// point into the BASIC source (or the include), the pager's and assembler's errors are printed by
// those tools themselves and not a second time.
TEST_F(ConsoleTest, TheFailedStepsErrorsInTheFormEditorsRead) {
  struct Case {
    const char* tool;
    const char* errorFile;
    std::string shown;
  };
  const std::string src = m_folder.sourceFolder();
  // The compiler's lines are mapped onto the BASIC source, even when they carry another folder. An
  // include keeps its own name, a warning becomes "warning:", and the pager's and assembler's
  // lines are not printed at all.
  const Case cases[] = {
      {"Ky_DOD16", "BLINK.BAS (7): ERROR: = expected", src + "blink.bas:7: error: = expected\n"},
      {"Ky_DOD16", "LIB.inc (3): ERROR: syntax error", "LIB.inc:3: error: syntax error\n"},
      {"Ky_DOD16", "/w/my (old) work/BLINK.BAS (2): ERROR: syntax error",
       src + "blink.bas:2: error: syntax error\n"},
      {"Ky_DOD16", "BLINK.BAS (4): WARNING: value out of range\r\nBLINK.BAS (9): ERROR: x",
       src + "blink.bas:4: warning: value out of range\n" + src + "blink.bas:9: error: x\n"},
      {"Ve_DIVI0", "BLINK.SRC (120): ERROR: page selection does not settle", ""},
      {"Za_ZUZ16", "BLINK.SRC (88): ERROR: undefined symbol X", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + ": " + c.errorFile);
    m_folder.addAllTools();
    m_folder.addTool(c.tool, std::string("printf '") + c.errorFile + "\\r\\n' > \"$1.ERR\"\n");
    m_folder.addSource("blink.bas");
    Outcome r = run({"--console", "blink"});
    EXPECT_EQ(r.exitCode, ky::kExitFailed);
    EXPECT_EQ(r.err, c.shown);
  }
}

// The name gets ".bas" and is reported with the absolute path; no tool starts.
TEST_F(ConsoleTest, AMissingSourceIsOneLineNamingIt) {
  Outcome r = run({"--console", "nothere"});
  EXPECT_EQ(r.exitCode, ky::kExitFailed);
  EXPECT_EQ(r.err, "Ky_BAS: cannot open " + m_folder.sourceFolder() + "nothere.bas\n");
  EXPECT_TRUE(m_folder.calls().empty());
}

// The assembler is absent, so the first two tools run and its start code is printed in the
// ShellExecute line.
TEST_F(ConsoleTest, AToolThatCannotStartReportsItsStartCode) {
  m_folder.removeTool("Za_ZUZ16");
  m_folder.addSource("blink.bas");
  Outcome r = run({"--console", "blink"});
  EXPECT_EQ(r.exitCode, ky::kExitFailed);
  EXPECT_NE(r.err.find("Error in ShellExecute! error 2\n"), std::string::npos) << r.err;
  EXPECT_EQ(m_folder.toolsRun(), (Tools{"Ky_DOD16", "Ve_DIVI0"}));
}

// No --console is given, yet with no display, or with the offscreen platform, the error still
// appears on standard error.
TEST_F(ConsoleTest, WithoutADisplayItRunsInTheConsoleUnasked) {
  m_folder.addTool("Ve_DIVI0", kytest::does::writeError(5));
  m_folder.addSource("blink.bas");
  for (const auto& env : {kNoDisplay, std::map<std::string, std::string>{{"DISPLAY", ":99"},
                                                                         {"QT_QPA_PLATFORM", "offscreen"}}}) {
    Outcome r = run({"blink"}, env);
    EXPECT_EQ(r.exitCode, ky::kExitFailed);
    EXPECT_NE(r.err.find("Using 16F84\n"), std::string::npos) << r.err;
  }
}

// A tool that fails without an "ERROR:" line (a full disk leaves the error file empty) stops the
// chain by its exit code, and no output of an earlier build survives a failed one.
TEST_F(ConsoleTest, AFailedStepStopsTheChainAndLeavesNoOldProgram) {
  // The first two tools fail only by exit code, with no ERROR line; the assembler writes one.
  struct Case {
    const char* tool;
    std::string body;
    Tools run;
  };
  const Case cases[] = {
      {"Ky_DOD16", "exit 1\n", {"Ky_DOD16"}},
      {"Ve_DIVI0", "exit 3\n", {"Ky_DOD16", "Ve_DIVI0"}},
      {"Za_ZUZ16", kytest::does::writeError(4), {"Ky_DOD16", "Ve_DIVI0", "Za_ZUZ16"}},
  };
  const std::vector<std::string> outputs = {"blink.HEX", "blink.OBJ", "BLINK.LST", "blink.COD"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    // The log is cleared so that toolsRun counts only this round.
    fs::remove(m_folder.root() + "/calls.log");
    m_folder.addAllTools(kytest::does::kWriteUsing);
    m_folder.addTool(c.tool, c.body);
    m_folder.addSource("blink.bas");
    // Outputs of an earlier build are planted and must all be gone after the failed one.
    for (const std::string& o : outputs) m_folder.writeFile(m_folder.sourceFolder() + o, "old build\n");
    Outcome r = run({"--console", "blink"});
    EXPECT_EQ(r.exitCode, ky::kExitFailed) << r.err;
    EXPECT_EQ(m_folder.toolsRun(), c.run);
    for (const std::string& o : outputs) EXPECT_FALSE(fs::exists(m_folder.sourceFolder() + o)) << o;
    // Only a failure by exit code is reported with the tool's name and code.
    if (c.body.starts_with("exit")) {
      EXPECT_NE(r.err.find(std::string("Ky_BAS: ") + c.tool + " failed (exit code "), std::string::npos)
          << r.err;
    }
  }
}

// Reading a FIFO waits for a writer and a device may never end: neither is taken for a source.
TEST_F(ConsoleTest, ASourceThatIsNoPlainFileIsRefusedAtOnce) {
  // A FIFO, a directory and a link to /dev/zero are each named "<name>.bas". Each is refused with
  // one line, and no tool starts.
  const std::string src = m_folder.sourceFolder();
  ASSERT_EQ(mkfifo((src + "pipe.bas").c_str(), 0600), 0);
  fs::create_directory(src + "folder.bas");
  fs::create_symlink("/dev/zero", src + "zero.bas");
  for (const char* name : {"pipe", "folder", "zero"}) {
    SCOPED_TRACE(name);
    Outcome r = run({"--console", name});
    EXPECT_EQ(r.exitCode, ky::kExitFailed);
    EXPECT_EQ(r.err, "Ky_BAS: " + src + name + ".bas is not a plain file\n");
    EXPECT_TRUE(m_folder.calls().empty());
  }
}

// Without a name, even with --console, the usage goes to standard error with the usage exit code.
TEST_F(ConsoleTest, WithoutANameItShowsItsUsage) {
  Outcome r = run({"--console"});
  EXPECT_EQ(r.exitCode, ky::kExitUsage);
  EXPECT_NE(r.err.find("usage: Ky_BAS"), std::string::npos) << r.err;
  EXPECT_TRUE(m_folder.calls().empty());
}

}  // namespace
