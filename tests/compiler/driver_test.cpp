#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "common/cli.h"
#include "common/textfile.h"
#include "compiler/core/diagnostics.h"
#include "test_util.h"
#include "tests/full_disk.h"

namespace ky::compiler {
namespace {

using test::ScratchFolder;
namespace fs = std::filesystem;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(CommandLine, ResultFileTellsSuccessMissingSourceAndError) {
  ScratchFolder dir;
  dir.write("GOOD.bas", "REM fine\r\n");
  dir.write("BAD.bas", "NOSUCH\r\n");
  EXPECT_EQ(dir.run({"GOOD"}).result, 0);
  EXPECT_EQ(dir.run({"BAD"}).result, 1);
  EXPECT_EQ(dir.run({"ABSENT"}).result, 44);
  EXPECT_FALSE(fs::exists(dir.path() / "ABSENT.ERR"));
  EXPECT_FALSE(fs::exists(dir.path() / "ABSENT.SRC"));
  EXPECT_EQ(*readLines((dir.path() / "GOOD.ERR").string()), std::vector<std::string>{"43"});
}

TEST(CommandLine, NameArgumentForms) {
  struct Case {
    std::vector<std::string> args;
    const char* output;
  };
  const Case cases[] = {
      {{"/p", "TEST"}, "TEST.SRC"},
      {{"/pxyz", "TEST", "/E"}, "TEST.SRC"},
      {{"TEST.bas"}, "TEST.SRC"},
      {{"TEST.old.bas"}, "TEST.SRC"},
      {{"A.B/TEST"}, "A.B/TEST.SRC"},  // a dot in a folder name does not cut the name
      {{"A.B/TEST.BAS", "/R"}, "A.B/TEST.SRC"},
      {{"A.B\\TEST"}, "A.B/TEST.SRC"},
      {{"test"}, "test.SRC"},  // case-insensitive source, outputs as spelled
  };
  for (const Case& c : cases) {
    ScratchFolder dir;
    dir.write("TEST.bas", "REM main\r\n");
    dir.write("A.B/test.BAS", "REM in folder\r\n");
    auto r = dir.run(c.args);
    EXPECT_EQ(r.result, 0) << c.args.back() << "\n" << r.console;
    EXPECT_TRUE(fs::exists(dir.path() / c.output)) << c.output;
  }
}

TEST(CommandLine, NameFromStandardInputWhenNoArgument) {
  ScratchFolder dir;
  dir.write("TEST.bas", "REM main\r\n");
  auto r = dir.run({}, "TEST\n");
  EXPECT_EQ(r.result, 0);
  EXPECT_TRUE(has(r.console, "name of BASIC-sourcefile "));
  EXPECT_EQ(dir.run({}, "").result, 44);
}

TEST(CommandLine, UpperCasedNameInTexts) {
  ScratchFolder dir;
  dir.write("prog.bas", "REM\r\nNOSUCH\r\n");
  dir.run({"prog"});
  auto err = readLines((dir.path() / "prog.ERR").string());
  ASSERT_TRUE(err);
  EXPECT_EQ(err->back(), "PROG.BAS (2): ERROR: 17: NOSUCH (column 1)");
  auto src = readLines((dir.path() / "prog.SRC").string());
  ASSERT_TRUE(src);
  EXPECT_EQ((*src)[4], ";source file:   PROG.BAS");

  // Given with its folder, only the name is upper-cased: the folder must stay findable.
  std::filesystem::create_directories(dir.path() / "sub.dir");
  dir.write("sub.dir/prog.bas", "NOSUCH\r\n");
  dir.run({"sub.dir/prog"});
  auto inFolder = readLines((dir.path() / "sub.dir" / "prog.ERR").string());
  ASSERT_TRUE(inFolder);
  EXPECT_EQ(inFolder->back(), "sub.dir/PROG.BAS (1): ERROR: 17: NOSUCH (column 1)");
}

TEST(StatusLines, OptionIsNotEchoedAndRSilencesTheMemo) {
  ScratchFolder dir;
  dir.write("TEST.bas", "NOSUCH\r\n");
  auto shown = dir.run({"TEST", "/E"});
  EXPECT_FALSE(has(shown.console, "/E")) << shown.console;
  EXPECT_TRUE(has(shown.console, "file: TEST.BAS : errors found in line: (1) 17"));
  // The error was named; the source was found and read.
  EXPECT_FALSE(has(shown.console, "44: TEST")) << shown.console;
  auto quiet = dir.run({"TEST", "/R"});
  EXPECT_FALSE(has(quiet.console, "/R 2"));
  EXPECT_FALSE(has(quiet.console, "errors found"));
  EXPECT_FALSE(has(quiet.console, "file missing"));
  EXPECT_TRUE(has(quiet.console, "39: TEST"));  // the labels are still set
  EXPECT_EQ(quiet.result, 1);
}

// Run alone the compiler names its error on the error stream as FILE:LINE: error: text; the
// chain (/E) reads NAME.ERR instead and gets nothing twice.
TEST(StatusLines, AloneTheErrorGoesToTheErrorStreamInTheEditorsForm) {
  ScratchFolder dir;
  dir.write("TEST.bas", "REM\r\nNOSUCH\r\n");
  const struct {
    std::vector<std::string> args;
    const char* errors;
  } cases[] = {
      // the same text as NAME.ERR: the token and its column
      {{"TEST"}, "TEST.bas:2: error: 17: NOSUCH (column 1)\n"},
      {{"TEST.bas", "/R"}, "TEST.bas:2: error: 17: NOSUCH (column 1)\n"},
      {{"TEST", "/E"}, ""},
  };
  for (const auto& c : cases) {
    auto r = dir.run(c.args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.errors, c.errors) << c.args.size();
  }
}

// A full disk: the compiler says which file and why, exits 1 and never says "successful".
TEST(StatusLines, AnOutputThatCannotBeWrittenFailsTheCompilation) {
  ScratchFolder dir;
  kytest::FullDisk disk(dir.path() / "full");
  if (!disk.mounted()) GTEST_SKIP() << "mounting a tmpfs is not permitted here";
  dir.write("full/TEST.bas", "X = 1\r\nEND\r\n");
  disk.fill();
  auto r = dir.run({"full/TEST"}, {}, std::string(KY_DATA_DIR) + "/");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.result, 1);
  EXPECT_FALSE(has(r.console, "compilation successful")) << r.console;
  EXPECT_TRUE(r.errors.starts_with("Ky_DOD16: cannot write full/TEST.")) << r.errors;
  EXPECT_TRUE(r.errors.ends_with(": No space left on device\n")) << r.errors;
  EXPECT_FALSE(std::filesystem::exists(disk.path("TEST.SRC")));
}

// A source saved as UTF-8: its characters become their CP1252 bytes; one that has none is refused
// at its line instead of being sent as its UTF-8 bytes.
TEST(Source, Utf8CharactersBecomeCp1252OrAreRefusedAtTheirLine) {
  const struct {
    const char* text;
    int result;
    const char* error;
  } cases[] = {
      {"\xC3\xA9\xE2\x82\xAC", 0, nullptr},                              // e acute, euro sign
      {"\xC3\xA9\xE2\x9C\x93", 1, "TEST.BAS (5): ERROR: syntax error"},  // a check mark
  };
  for (const auto& c : cases) {
    ScratchFolder dir;
    dir.write("TEST.bas",
              "DEFINE DEVICE = 16F84, WDT_OFF\r\nDEFINE D1 = AUTO\r\nREADDATA D1\r\nGOTO DONE\r\nDATA \"" +
                  std::string(c.text) + "\"\r\nDONE:\r\n");
    auto r = dir.run({"TEST", "/E"}, {}, std::string(KY_DATA_DIR) + "/");
    dir.readOutputs(r, "TEST");
    EXPECT_EQ(r.result, c.result) << c.text;
    if (c.error) {
      ASSERT_FALSE(r.err.empty());
      EXPECT_EQ(r.err.back(), c.error);
    }
  }
}

TEST(StatusLines, AMissingSourceIsOneLineNamingIt) {
  ScratchFolder dir;
  auto r = dir.run({"sub/nosuch", "/E"}, {}, std::string(KY_DATA_DIR) + "/");
  EXPECT_EQ(r.result, 44);
  EXPECT_TRUE(has(r.console, "file not found or not compiled: sub/nosuch.bas\n")) << r.console;
  EXPECT_FALSE(has(r.console, "errors found")) << r.console;
  EXPECT_FALSE(has(r.console, ".BAS")) << r.console;
}

TEST(StatusLines, SuccessAndMissingMessageFile) {
  ScratchFolder dir;
  dir.write("TEST.bas", "REM\r\n");
  auto r = dir.run({"TEST"});
  EXPECT_TRUE(has(r.console, "Ky_DOD16.TXT file missing"));
  // The banner's version is the one --version gives.
  EXPECT_TRUE(has(r.console, std::string(", version ") + ky::suiteVersion() + "\n")) << r.console;
  EXPECT_TRUE(has(r.console, "\n43\n"));
  auto texts = dir.run({"TEST"}, {}, std::string(KY_DATA_DIR) + "/");
  EXPECT_FALSE(has(texts.console, "file missing"));
  EXPECT_TRUE(has(texts.console, "compilation successful"));
}

// The forms a refused statement is shown: those of the help page, for the word itself.
TEST(ErrorLines, StatementSyntaxComesFromTheHelp) {
  const std::pair<const char*, const char*> cases[] = {
      {"LOCATE", "LOCATE line column"},
      {"OUTP", "OUTP port, bit"},
      {"INPUT", "INPUT source, variable"},
      {"RETURN", "GOSUB label ... RETURN"},                           // no form of its own: the page's lines
      {"PULSIN", "PULSIN port, bit, state, variable [TIMEOUT = n]"},  // not cut at the choice in brackets
      {"PULSOUT", "PULSOUT port, bit, time [, L | H]"},
      {"FROB", ""},
  };
  for (auto [word, syntax] : cases) EXPECT_EQ(ky::compiler::StatementSyntax(word), syntax) << word;
}

// An error line says what it is about: the token and its column, and what to write instead
// where the user's form is a known habit.
TEST(ErrorLines, NameTheTokenItsColumnAndWhatIsExpected) {
  struct Case {
    std::vector<std::string> lines;
    const char* error;
  };
  const std::string device = "DEFINE DEVICE = 16F84, WDT_OFF";
  const Case cases[] = {
      {{device, "DEFINE AA = AUTO", "LET AA = TEMP + 1"},
       "TEST.BAS (3): ERROR: name not defined: TEMP (column 10)"},
      {{device, "DEFINE AA = AUTO", "  FROB AA"}, "TEST.BAS (3): ERROR: syntax error: FROB (column 3)"},
      {{device, "DEFINE AA = AUTO", "AA = AA * 2"},
       "TEST.BAS (3): ERROR: syntax error: AA (column 1), an assignment begins with LET"},
      {{device, "TRIS RB, 0F0H"},
       "TEST.BAS (2): ERROR: syntax error: 0F0H (column 10), write hexadecimal as $F0"},
      // an address written so was taken as its leading digits: 10 for 10H
      {{device, "DEFINE FIXED = 10H"},
       "TEST.BAS (2): ERROR: syntax error: 10H (column 16), write hexadecimal as $10"},
      {{device, "LET X = 1"},
       "TEST.BAS (2): ERROR: syntax error: X (column 5), one-letter names are reserved: use two letters or "
       "more"},
      {{device, "DEFINE Q = AUTO"},
       "TEST.BAS (2): ERROR: value out of range: Q (column 8), one-letter names are reserved: use two "
       "letters "
       "or more"},
      {{device, "XTAL 4", "SEROUT RB, 1, 2400, \"Hello, 13"},
       "TEST.BAS (3): ERROR: syntax error: \"Hello, 13 (column 21), the text in quotes has no closing quote"},
      {{device, "INTERRUPT TMR0", "INTPROC", "INTEND"},
       "TEST.BAS (3): ERROR: interrupt save area out of range or routine defined twice: INTPROC (column 1), "
       "it needs "
       "a line INTERRUPT label, LH (or HL) before it"},
      {{device, "INTERRUPT TICK, LH", "INTPROC", "INTEND"},
       "TEST.BAS (2): ERROR: name not defined: TICK (column 11), the routine begins at the line TICK: "
       "INTPROC"},
      {{device, "DEFINE COUNT AUTO"},
       "TEST.BAS (2): ERROR: name not defined: AUTO (column 14), write DEFINE COUNT = AUTO"},
      {{device, "DEFINE STACK"},
       "TEST.BAS (2): ERROR: wrong number of operands: STACK (column 8), write DEFINE STACK = a byte "
       "variable of AUTO "
       "(14), or an address"},
      {{device, "DEFINE II = AUTO", "FOR II = 1 TO 3", "NEXT"},
       "TEST.BAS (4): ERROR: NEXT variable differs from FOR variable: NEXT (column 1), NEXT names the "
       "variable of its FOR"},
      {{device, "XTAL 4", "LCDINIT"},
       "TEST.BAS (3): ERROR: LCD configuration error: LCDINIT (column 1), write LCDINIT port lines columns, "
       "as LCDINIT "
       "RB 2 16"},
      {{device, "XTAL 4", "LCDINIT RB 2 16", "LOCATE 1, 0"},
       "TEST.BAS (4): ERROR: syntax error: 1 0, the display has lines 1 to 2 and columns 1 to 16 (0 0: where "
       "the "
       "cursor is)"},
      // a statement refused without more said: its word, its column and the form the help teaches
      {{"DEFINE DEVICE = 16F628A, WDT_OFF", "XTAL 4", "  PRINT \"x\""},
       "TEST.BAS (3): ERROR: wrong number of operands: PRINT (column 3), expected PRINT port, bit, baud, "
       "item [, "
       "item ...]"},
      {{device, "OUTP RB, $55"},
       "TEST.BAS (2): ERROR: invalid port or port bit: OUTP (column 1), expected OUTP port, bit"},
      {{device, "DEFINE AA = AUTO", "INPUT RA.4"},
       "TEST.BAS (3): ERROR: variable required (double word not allowed here): INPUT (column 1), expected "
       "INPUT "
       "source, variable"},
      {{"REM no device", "DEFINE TT = AUTO"},
       "TEST.BAS (2): ERROR: no free RAM for this AUTO variable: the program has no DEFINE DEVICE line "
       "before it"},
  };
  for (const Case& c : cases) {
    ScratchFolder dir;
    std::string bytes;
    for (const auto& l : c.lines) bytes += l + "\r\n";
    dir.write("TEST.bas", bytes);
    auto r = dir.run({"TEST"}, {}, std::string(KY_DATA_DIR) + "/");
    auto err = readLines((dir.path() / "TEST.ERR").string());
    ASSERT_TRUE(err) << c.error;
    EXPECT_EQ(err->back(), c.error);
    const std::string text = std::string(c.error).substr(std::string(c.error).find("ERROR: ") + 7);
    EXPECT_TRUE(has(r.console, ") " + text)) << r.console;  // the status window says the same
  }
}

// On the 12-bit parts with Timer0's clock input on a port pin, OPTION's T0CS bit (set unless the
// program names T0CS_INT) overrides TRIS for that pin: a statement that makes it an output is
// warned about (the parts' data sheets, "T0CS = 1 overrides the TRIS function on the T0CKI pin").
TEST(StatusLines, DrivingTheTimerClockPinIsWarnedAbout) {
  struct Case {
    const char* device;
    const char* statement;
    bool warned;
  };
  const Case cases[] = {
      {"12F509", "HIGH RB.2", true},   {"12F509, T0CS_INT", "HIGH RB.2", false},
      {"12F509", "LOW RB.1", false},   {"12F508", "TRIS RB, $FB", true},
      {"12F509", "TRIS RB, 4", false}, {"10F200", "LOW RB.2", true},
      {"16C505", "LOW RC.5", true},    {"16C505", "LOW RB.2", false},
      {"16F84", "LOW RA.4", false},  // 14-bit: TRIS rules RA4
  };
  for (const Case& c : cases) {
    ScratchFolder dir;
    dir.write("TEST.bas",
              std::string("DEFINE DEVICE = ") + c.device + "\r\nXTAL 4\r\n" + c.statement + "\r\n");
    auto r = dir.run({"TEST"}, {}, std::string(KY_DATA_DIR) + "/");
    EXPECT_EQ(r.result, 0) << c.device << ": " << c.statement << "\n" << r.console;
    EXPECT_EQ(has(r.console, "warning in line 3  pin is Timer0's clock input T0CKI"), c.warned)
        << c.device << ": " << c.statement << "\n"
        << r.console;
  }
}

// Both passes meet every warning; the console shows each once, like NAME.ERR.
TEST(StatusLines, EachWarningIsShownOnce) {
  ScratchFolder dir;
  dir.write("TEST.bas",
            "DEFINE DEVICE = 16F628A, WDT_OFF\r\nXTAL 4\r\nPRINT RB, 0, 9600, \"C\"\r\n"
            "PRINT RB, 0, 9600, \"D\"\r\n");
  auto r = dir.run({"TEST"}, {}, std::string(KY_DATA_DIR) + "/");
  auto count = [&](const std::string& part) {
    size_t n = 0;
    for (size_t at = r.console.find(part); at != std::string::npos; at = r.console.find(part, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("warning in line 3  "), 1u) << r.console;
  EXPECT_EQ(count("warning in line 4  "), 1u) << r.console;
  EXPECT_EQ(count("warnings: 2"), 1u) << r.console;
  auto err = readLines((dir.path() / "TEST.ERR").string());
  ASSERT_TRUE(err);
  EXPECT_EQ(std::count_if(err->begin(), err->end(), [](const std::string& l) { return has(l, "WARNING"); }),
            2);
}

TEST(ShippedMessages, EveryNumberUsedHasAShortText) {
  auto lines = readLines(std::string(KY_DATA_DIR) + "/ky_dod16.txt");
  ASSERT_TRUE(lines);
  EXPECT_EQ(lines->size(), 100u);
  const int used[] = {1,  2,  3,  4,  5,  6,  7,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                      22, 23, 24, 25, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41,
                      42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 56, 57, 58, 59, 61, 62,
                      63, 64, 65, 66, 67, 68, 69, 70, 71, 73, 74, 75, 76, 77, 78, 79};
  for (int k : used) {
    const std::string& text = (*lines)[k - 1];
    EXPECT_NE(text, std::to_string(k)) << "message " << k << " has no text";
    EXPECT_LE(text.size(), 70u) << k;
  }
}

}  // namespace
}  // namespace ky::compiler
