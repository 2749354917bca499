// Every command-line program of the suite as a new user meets it: --help and --version answer
// instead of being taken for a file name, an unknown option is refused with the usage, a missing
// input is one line naming it, and errors read FILE:LINE: error: text. Run from the program
// folder where they were built.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/cli.h"
#include "common/paths.h"
#include "common/textfile.h"
#include "toolfolder.h"

namespace {

using kytest::Outcome;

const std::string kBin = ky::folderOf(KY_BAS_PATH);

struct Program {
  const char* name;
  const char* unknownOptionText;
};

std::vector<Program> programs() {
  std::vector<Program> p = {{"Ky_BAS", "Ky_BAS: unknown option --bogus"},
                            {"Ky_DOD16", "Ky_DOD16: unknown option --bogus"},
                            {"Za_ZUZ16", "Za_ZUZ16: unknown option --bogus"},
                            {"Ve_DIVI0", "Ve_DIVI0: unknown option --bogus"},
                            {"ky-board", "ky-board: bad option --bogus"}};
#ifdef KY_TEST_WINDOW
  p.push_back({"Ky_RUR16", "Ky_RUR16: unknown option --bogus"});
#endif
  return p;
}

class CommandLine : public ::testing::Test {
 protected:
  Outcome run(const std::string& program, const std::vector<std::string>& args) {
    return kytest::runProgram(kBin + program, args, m_folder.sourceFolder(), kytest::kNoDisplay);
  }
  std::string file(const std::string& name) const { return m_folder.sourceFolder() + name; }
  kytest::ToolFolder m_folder{"my work"};
};

TEST_F(CommandLine, HelpVersionAndUnknownOptions) {
  for (const Program& p : programs()) {
    SCOPED_TRACE(p.name);
    Outcome help = run(p.name, {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind(std::string("usage: ") + p.name, 0), 0u) << help.out;
    EXPECT_NE(help.out.find("exit codes:"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;
    EXPECT_EQ(help.err, "");

    Outcome version = run(p.name, {"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, std::string(p.name) + " (Ky suite) " + ky::suiteVersion() + "\n");

    Outcome unknown = run(p.name, {"--bogus"});
    EXPECT_EQ(unknown.exitCode, ky::kExitUsage);
    EXPECT_NE(unknown.err.find(p.unknownOptionText), std::string::npos) << unknown.err;
    EXPECT_EQ(unknown.out, "");
  }
  // No file named "--help" was looked for or made.
  EXPECT_TRUE(std::filesystem::is_empty(m_folder.sourceFolder()));
}

// A missing input: exit code and the one line that names it.
TEST_F(CommandLine, AMissingInputIsOneLineNamingIt) {
  struct Case {
    const char* program;
    std::vector<std::string> args;
    int exitCode;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {"Ky_BAS", {"--console", "nosuch.bas"}, 1, "", "Ky_BAS: cannot open " + file("nosuch.bas") + "\n"},
      {"Za_ZUZ16", {"nosuch"}, 1, "", "nosuch.SRC: error: cannot read the source file\n"},
      {"Ve_DIVI0", {"nosuch"}, 1, "", "nosuch.SRC: error: cannot read the source file\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    Outcome r = run(c.program, c.args);
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
  Outcome compiler = run("Ky_DOD16", {"nosuch", "/E"});
  EXPECT_EQ(compiler.exitCode, 44);
  EXPECT_NE(compiler.out.find(": nosuch.bas\n"), std::string::npos) << compiler.out;
  EXPECT_EQ(compiler.out.find(".BAS"), std::string::npos) << compiler.out;
  EXPECT_EQ(compiler.out.find("/E"), std::string::npos) << compiler.out;
}

// The pager and the assembler keep NAME.ERR as it was and show each error on standard error.
TEST_F(CommandLine, ToolErrorsGoToTheErrorFileAndToStandardError) {
  struct Case {
    const char* program;
    std::vector<std::string> source;
    std::string errFile;
    std::string err;
  };
  const Case cases[] = {
      {"Za_ZUZ16",
       {"          device    16F84", "          nop", "          frob      1"},
       "PROG.SRC (3): ERROR: unknown mnemonic 'frob'",
       file("prog.SRC") + ":3: error: unknown mnemonic 'frob'\n"},
      {"Ve_DIVI0",
       {"          device    16F84", "          org       3FFh", "          nop", "          nop"},
       "PROG.SRC (4): ERROR: program does not fit into the 1024 words of 16F84",
       file("prog.SRC") + ":4: error: program does not fit into the 1024 words of 16F84\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    ASSERT_TRUE(ky::writeLines(file("prog.SRC"), c.source));
    Outcome r = run(c.program, {file("prog")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, c.err);
    auto errFile = ky::readLines(file("prog.ERR"));
    ASSERT_TRUE(errFile);
    EXPECT_EQ(*errFile, std::vector<std::string>{c.errFile});
  }
}

// Without XDG_RUNTIME_DIR the Qt programs name a private runtime folder themselves, so that Qt
// has nothing to warn about; a folder of that name that others can enter is not taken.
TEST(RuntimeDir, APrivateFolderIsNamedAndAnOpenOneIsNot) {
  kytest::ToolFolder scratch;
  const std::string tmp = scratch.root() + "/tmp";
  std::filesystem::create_directories(tmp);
  struct Case {
    const char* name;
    std::filesystem::perms existing;
    bool taken;
  };
  const Case cases[] = {{"absent", std::filesystem::perms::none, true},
                        {"private", std::filesystem::perms::owner_all, true},
                        {"open to others",
                         std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                             std::filesystem::perms::others_exec,
                         false}};
  const char* savedTmp = std::getenv("TMPDIR");
  const char* savedRuntime = std::getenv("XDG_RUNTIME_DIR");
  std::string keepTmp = savedTmp ? savedTmp : "", keepRuntime = savedRuntime ? savedRuntime : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(tmp);
    std::filesystem::create_directories(tmp);
    setenv("TMPDIR", tmp.c_str(), 1);
    unsetenv("XDG_RUNTIME_DIR");
    if (c.existing != std::filesystem::perms::none) {
      for (const auto& entry : std::filesystem::directory_iterator(tmp)) std::filesystem::remove_all(entry);
      ky::preparePrivateRuntimeDir();  // learn the name it uses
      const char* made = std::getenv("XDG_RUNTIME_DIR");
      ASSERT_NE(made, nullptr);
      std::filesystem::permissions(made, c.existing);
      unsetenv("XDG_RUNTIME_DIR");
    }
    ky::preparePrivateRuntimeDir();
    const char* set = std::getenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(set != nullptr, c.taken);
    if (set) {
      EXPECT_EQ(std::string(set).rfind(tmp + "/runtime-", 0), 0u) << set;
      EXPECT_EQ(std::filesystem::status(set).permissions() & std::filesystem::perms::all,
                std::filesystem::perms::owner_all);
    }
  }
  savedTmp ? setenv("TMPDIR", keepTmp.c_str(), 1) : unsetenv("TMPDIR");
  savedRuntime ? setenv("XDG_RUNTIME_DIR", keepRuntime.c_str(), 1) : unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
