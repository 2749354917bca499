/*
 * Tests for reading source text: how OpenInclude forms the name of an $INCLUDE file, how nested,
 * missing and too deep includes are counted and reported, how $IF/$ELSE/$ENDIF skip lines, and how
 * ASM...ENDASM blocks reach the assembler. The first two tests set up a CompilerState by hand over
 * MemoryFiles. The others compile real files in a ScratchFolder and check the .SRC listing and the
 * .ERR lines, which read "NAME (line): ERROR: number".
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "common/filesystem.h"
#include "common/textfile.h"
#include "compiler/core/source.h"
#include "test_util.h"

namespace ky::compiler {
namespace {

using test::CodeLines;
using test::ScratchFolder;
using test::SourceComment;

// Linear search for an exact whole-line match, so expected listing lines must include their column
// padding.
bool contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Each case writes the expected file first and then demands that OpenInclude opens exactly that
// name. For example, case 2 puts SourceDir "PROJ\\" in front of LIB and appends ".inc". Case 3
// drops the blanks around " DEFS.BAS " and keeps its own extension.
TEST(Include, NameRules) {
  MemoryFiles files;
  struct Case {
    const char* source;
    const char* dir;
    const char* operand;
    const char* opened;
  };
  // names are text rules: a drive letter stays part of the name, "\\" separates folders
  const Case cases[] = {{"C:\\PROJ\\TEST", "C:\\PROJ\\", "LIB ", "C:LIB.inc"},
                        {"PROJ\\TEST", "PROJ\\", "LIB", "PROJ\\LIB.inc"},
                        {"TEST", "", " DEFS.BAS ", "DEFS.BAS"},
                        {"work/TEST", "work/", "SUB/LIB", "SUB/LIB.inc"}};
  // A fresh CompilerState per case keeps IncludeLevel at 0 on entry, while the MemoryFiles object
  // is shared, so earlier files stay present.
  for (const Case& c : cases) {
    CompilerState s;
    s.Storage = &files;
    s.SourceName = c.source;
    s.SourceDir = c.dir;
    std::string opened = c.opened;
    // The file must exist before OpenInclude runs, otherwise the error 44 path would be taken and
    // a wrong name could not be told apart from a missing one.
    ASSERT_TRUE(files.writeLines(opened, {"REM"})) << opened;
    OpenInclude(s, c.operand);
    // The first include opens level 1, so its name is stored at index 1 of IncludeName.
    EXPECT_EQ(s.IncludeName[1], opened) << c.operand;
    EXPECT_EQ(s.ErrorCode, 0);
    EXPECT_EQ(s.IncludeLevel, 1);
    EXPECT_TRUE(s.ReadingInclude);
  }
}

// A failed open must leave the level at 0 and ReadingInclude false, so that the next line is still
// read from the including file.
TEST(Include, FailedIncludeStaysAtTheIncludingLine) {
  CompilerState s;
  s.IncludeLevel = 0;
  OpenInclude(s, "D:\\X\\LIB.INC");
  EXPECT_EQ(s.ErrorCode, 44);
  EXPECT_EQ(s.IncludeLevel, 0);
  EXPECT_FALSE(s.ReadingInclude);
}

// Files use CRLF line ends, and the listing is written beside the main source as src/TEST.SRC.
// Listing line numbers run on through the included lines instead of restarting per file.
TEST(Include, NestedFilesAreReadCompletelyWithTheirOwnLineNumbers) {
  ScratchFolder dir;
  dir.write("src/outer.inc", "REM outer 1\r\n$INCLUDE INNER\r\n");
  dir.write("src/inner.inc", "REM inner 1\r\nREM inner 2\r\n");
  dir.write("src/TEST.bas", "REM main 1\r\n$INCLUDE OUTER\r\n");
  auto r = dir.run({"src/TEST"});
  ASSERT_EQ(r.result, 0) << r.console;
  // The assertion above guarantees a successful run, so readLines is expected to return a value
  // here.
  auto src = *readLines((dir.path() / "src/TEST.SRC").string());
  // main 1, include line, outer 1, include line, inner 1, inner 2, the empty line that closes
  // the inner file, then the empty line of the closed outer file
  EXPECT_TRUE(contains(src, SourceComment(5, "REM inner 1")));
  EXPECT_TRUE(contains(src, SourceComment(6, "REM inner 2")));
  EXPECT_TRUE(contains(src, SourceComment(7, "")));
}

TEST(Include, ErrorsNameTheIncludeFileAndItsLine) {
  ScratchFolder dir;
  dir.write("lib.inc", "REM fine\r\nREM fine\r\nBROKEN LINE\r\n");
  dir.write("TEST.bas", "REM a\r\n$INCLUDE lib\r\nREM after\r\n");
  dir.run({"TEST"});
  auto err = readLines((dir.path() / "TEST.ERR").string());
  ASSERT_TRUE(err);
  EXPECT_EQ(err->back(), "LIB.inc (3): ERROR: 17: BROKEN (column 1)");
}

// The process result is 1 for a failed compile, separate from the error number 44 written to the
// .ERR line.
TEST(Include, MissingIncludeIsError44ButResultIsOne) {
  ScratchFolder dir;
  auto r = dir.compile({"REM a", "$INCLUDE NOWHERE"});
  EXPECT_EQ(r.result, 1);
  EXPECT_EQ(r.err.back(), "TEST.BAS (2): ERROR: 44");
}

TEST(Include, NinthLevelIsError71) {
  ScratchFolder dir;
  for (int i = 1; i <= 9; ++i)
    dir.write("L" + std::to_string(i) + ".inc",
              i < 9 ? "$INCLUDE L" + std::to_string(i + 1) + "\r\n" : "REM deep\r\n");
  auto r = dir.compile({"$INCLUDE L1"});
  EXPECT_EQ(r.result, 1);
  EXPECT_EQ(r.err.back(), "L8.inc (1): ERROR: 71");
}

TEST(Include, SelfInclusionEndsAtTheNestingLimit) {
  ScratchFolder dir;
  dir.write("TEST.bas", "$INCLUDE TEST.bas\r\n");
  auto r = dir.run({"TEST", "/E"});
  EXPECT_EQ(r.result, 1);
  dir.readOutputs(r, "TEST");
  ASSERT_FALSE(r.err.empty());
  EXPECT_EQ(r.err.back(), "TEST.BAS (1): ERROR: 71");
}

// The $IF 0 part holds an unknown statement, a label and an include of a missing file, and none of
// them raises an error. The nonzero value 5 counts as true.
TEST(Conditional, SkipsStatementsLabelsAndIncludes) {
  ScratchFolder dir;
  auto r = dir.compile({"$IF 0", "NOSUCH STATEMENT", "SKIPPED:", "$INCLUDE MISSING", "$ELSE",
                        "KEPT:", "$ENDIF", "$IF 5", "KEPT2:", "$ENDIF"});
  ASSERT_EQ(r.result, 0) << r.console;
  // CodeLines keeps the code lines of the listing, so SKIPPED must be absent there, although its
  // source text still appears as a comment line.
  auto code = CodeLines(r.src);
  EXPECT_FALSE(contains(code, "SKIPPED"));
  EXPECT_TRUE(contains(code, "KEPT"));
  EXPECT_TRUE(contains(code, "KEPT2"));
  EXPECT_TRUE(contains(r.src, SourceComment(2, "NOSUCH STATEMENT")));  // skipped lines are listed
}

TEST(Conditional, InnerIfInsideSkippedPartFollowsItsOwnFlag) {
  ScratchFolder dir;
  // a level's flag does not depend on the outer levels
  auto r = dir.compile({"$IF 0", "$IF 1", "INNER:", "$ENDIF", "$ENDIF"});
  ASSERT_EQ(r.result, 0);
  EXPECT_TRUE(contains(CodeLines(r.src), "INNER"));
}

// ENDIF or ELSE without an open $IF gives 68 at that line, and an $IF left open gives 68 at the
// last line. Sixteen nested $IF lines fail at the sixteenth with 67, so fifteen levels fit.
TEST(Conditional, NestingErrors) {
  struct Case {
    std::vector<std::string> lines;
    std::string err;
  };
  std::vector<std::string> deep(16, "$IF 1");
  const Case cases[] = {{{"$ENDIF"}, "TEST.BAS (1): ERROR: 68"},
                        {{"$ELSE"}, "TEST.BAS (1): ERROR: 68"},
                        {{"$IF 1", "REM open"}, "TEST.BAS (2): ERROR: 68"},
                        {deep, "TEST.BAS (16): ERROR: 67"}};
  for (const Case& c : cases) {
    // A new folder per case keeps the .ERR output of one case out of the next.
    ScratchFolder dir;
    auto r = dir.compile(c.lines);
    EXPECT_EQ(r.result, 1);
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ(r.err.back(), c.err);
  }
}

// In the listing, labels stay in column 1, mnemonics are uppercased at column 11 and operands
// start at column 21. Text after ";" or REM is dropped, and LIST keeps a different indent. The
// second block closes with lowercase "endasm" and is empty.
TEST(AsmBlock, LinesPassToTheAssembler) {
  ScratchFolder dir;
  auto r = dir.compile({"ASM", "LOOP  decfsz count,f ; loop again", "  movlw X + 1", "  clrf PORTB",
                        "  LIST P=16F84", "  nop REM pause", "ENDASM", "ASM", "endasm"});
  ASSERT_EQ(r.result, 0) << r.console;
  EXPECT_TRUE(test::MatchesGolden(r.src, "asm_block.src"));
  auto code = CodeLines(r.src);
  // The label gets its own listing line, and its instruction is expected on the line right after
  // it.
  auto label = std::find(code.begin(), code.end(), "LOOP");
  ASSERT_NE(label, code.end());
  EXPECT_EQ(*(label + 1), "          DECFSZ    COUNT,F");
  EXPECT_TRUE(contains(code, "          MOVLW     X + 1"));
  EXPECT_TRUE(contains(code, "         LIST P=16F84"));
  EXPECT_TRUE(contains(code, "          NOP"));
}

// Each line of an ASM block reaches the assembler with all its operands, in one line.
TEST(AsmBlock, EveryLineFormKeepsItsOperands) {
  // written holds the expected listing lines in order, starting at the first one found in the
  // code.
  struct Case {
    const char* line;
    std::vector<std::string> written;
  };
  // For example, "AB" in DW becomes the byte values 65,66, PORTB.3 becomes PORTB,3, and a colon
  // label gets its own line. A quote after the operands starts a comment, but ',' inside quotes is
  // kept. A name longer than the label field is followed by a single blank.
  const Case cases[] = {
      {" DW 1,2,3,4,5,6", {"          DW        1,2,3,4,5,6"}},
      {"here_ equ $", {"HERE_     EQU       $"}},
      {"Limit SET 5", {"LIMIT     SET       5"}},
      {"a_long_name_here EQU 12", {"A_LONG_NAME_HERE EQU       12"}},
      {" movlw (3+4)*2", {"          MOVLW     (3+4)*2"}},
      {" addlw low(x) + 1", {"          ADDLW     LOW(X) + 1"}},
      {" movlw ','", {"          MOVLW     ','"}},
      {" DW 'o','k' ' a comment", {"          DW        'o','k'"}},
      {" DW \"AB\",13", {"          DW        65,66,13"}},
      {" bsf PORTB.3", {"          BSF       PORTB,3"}},
      {"again: btfss status,2", {"AGAIN:", "          BTFSS     STATUS,2"}},
  };
  for (const Case& c : cases) {
    ScratchFolder dir;
    auto r = dir.compile({"ASM", c.line, "ENDASM"});
    ASSERT_EQ(r.result, 0) << c.line << "\n" << r.console;
    auto code = CodeLines(r.src);
    auto first = std::find(code.begin(), code.end(), c.written[0]);
    ASSERT_NE(first, code.end()) << c.line;
    ASSERT_LE(static_cast<size_t>(code.end() - first), code.size());
    // Takes at most written.size() lines, clipped at the end of the code, so a short listing fails
    // the comparison instead of reading past the vector.
    std::vector<std::string> got(first,
                                 first + std::min<std::ptrdiff_t>(c.written.size(), code.end() - first));
    EXPECT_EQ(got, c.written) << c.line;
  }
}

TEST(AsmBlock, LabelDefinedTwiceIsError1) {
  ScratchFolder dir;
  auto r = dir.compile({"ASM", "AGAIN nop", "AGAIN nop", "ENDASM"});
  EXPECT_EQ(r.result, 1);
  EXPECT_EQ(r.err.back(), "TEST.BAS (3): ERROR: 1");
}

TEST(AsmBlock, UnclosedBlockIsError31InBothForms) {
  ScratchFolder dir;
  auto r = dir.compile({"REM", "ASM", "nop"});
  EXPECT_EQ(r.result, 1);
  std::vector<std::string> want = {"TEST.BAS (3): ERROR: 31", "TEST.BAS (3): ERROR: 31"};
  EXPECT_EQ(r.err, want);
}

}  // namespace
}  // namespace ky::compiler
