/*
 * Tests for the instruction emitter. Each test builds a pass-2 CompilerState that writes to
 * captured output, calls the emit, bank, label or debug-record routines, and compares the written
 * lines, the ProgramWords count and the error code. Operands in the form Bn~addr carry a bank and
 * an address. The emitter turns them into bank-select instructions that depend on the device
 * family: status bits on 14-bit parts, FSR bits on 12-bit parts, and movlb with an access or bank
 * flag on the 18F parts.
 */
#include <gtest/gtest.h>

#include "compiler/core/emit.h"
#include "test_util.h"

namespace ky::compiler {
namespace {

// A pass-2 state with the frame already out of the way, so that only the emitted lines show.
CompilerState emittingState(const std::string& device = "16F84") {
  CompilerState s;
  // Pass 2 is the pass that writes lines; in pass 1 DefineLabel only records a label, as the
  // Labels tests show.
  s.Pass = 2;
  s.FrameWritten = true;
  s.Device.DeviceName = device;
  s.Out.open("unused");
  return s;
}

// Expected lines go through the same InstructionLine formatting as the emitter's own output, so
// the comparisons do not depend on column widths.
std::string I(const std::string& mnemonic, const std::string& ops) { return InstructionLine(mnemonic, ops); }

struct BankCase {
  const char* name;
  const char* device;
  std::vector<std::string> args;  // mnemonic, operand, extra, second operand, second mnemonic
  std::vector<std::string> lines;
  int words;
};

class BankSelection : public ::testing::TestWithParam<BankCase> {};

TEST_P(BankSelection, WritesTheBankBitsAroundTheInstructions) {
  const BankCase& c = GetParam();
  CompilerState s = emittingState(c.device);
  auto a = c.args;
  // Resizing pads missing trailing arguments with empty strings, so a single-instruction case
  // passes "" as the extra operand, the second operand and the second mnemonic.
  a.resize(5);
  EmitInstruction(s, a[0], a[1], a[2], a[3], a[4]);
  EXPECT_EQ(s.Out.lines(), c.lines);
  // Every written line counts as a program word, bank instructions included: SameBankPair writes 5
  // lines and counts 5 words.
  EXPECT_EQ(s.ProgramWords, c.words);
  EXPECT_TRUE(s.CodeOnLine);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BankSelection,
    ::testing::Values(
        BankCase{"SameBankPair",
                 "16F84",
                 {"movf", "B1~32", "w", "B1~33", "movwf"},
                 {I("bsf", "status,5"), I("movf", "32,w"), I("bsf", "status,5"), I("movwf", "33"),
                  I("bcf", "status,5")},
                 5},
        BankCase{"BankOneToBankZero",
                 "16F84",
                 {"movf", "B1~32", "w", "B0~40", "movwf"},
                 {I("bsf", "status,5"), I("movf", "32,w"), I("bcf", "status,5"), I("movwf", "40")},
                 4},
        BankCase{"LiteralNeedsNoBank", "16F84", {"movlw", "B1~32"}, {I("movlw", "32")}, 1},
        BankCase{"BankThreeSetsBothBits",
                 "16F877",
                 {"clrf", "B3~16"},
                 {I("bsf", "status,5"), I("bsf", "status,6"), I("clrf", "16"), I("bcf", "status,5"),
                  I("bcf", "status,6")},
                 5},
        BankCase{"TwelveBitUsesFsr",
                 "12F508",
                 {"clrf", "B2~16"},
                 {I("bsf", "fsr,6"), I("clrf", "16"), I("bcf", "fsr,6")},
                 3},
        BankCase{"PlainOperandPassesThrough", "16F84", {"bsf", "PORTB,3"}, {I("bsf", "PORTB,3")}, 1},
        BankCase{"EighteenAccessBank", "18F452", {"clrf", "B0~20"}, {I("clrf", "20,A")}, 1},
        BankCase{
            "EighteenBankedNeedsMovlb", "18F452", {"clrf", "B2~20"}, {I("movlb", "2"), I("clrf", "20,1")}, 2},
        BankCase{
            "EighteenTwoDigitBank", "18F452", {"clrf", "B12~5"}, {I("movlb", "12"), I("clrf", "5,1")}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// On the 18F parts a bank stays selected across instructions until a label. After THERE the
// emitter no longer assumes bank 2, so movlb 2 is written again.
TEST(Emit, EighteenSeriesSelectsABankOnceUntilALabel) {
  CompilerState s = emittingState("18F452");
  EmitInstruction(s, "clrf", "B2~20");
  EmitInstruction(s, "incf", "B2~21", "f");
  // the second instruction of a pair, in the bank the first one selected
  EmitInstruction(s, "movf", "B2~23", "W", "B2~24", "movwf");
  EmitLabel(s, "THERE");
  EmitInstruction(s, "clrf", "B2~22");
  // every banked operand keeps its flag: without it the assembler reads 21 in the access bank
  std::vector<std::string> want = {I("movlb", "2"),     I("clrf", "20,1"),  I("incf", "21,f,1"),
                                   I("movf", "23,W,1"), I("movwf", "24,1"), "THERE",
                                   I("movlb", "2"),     I("clrf", "22,1")};
  EXPECT_EQ(s.Out.lines(), want);
}

// Both entries are named COUNT; the later one (B1~40) wins, so incf works on 40 in bank 1 between
// a bsf and a bcf of status,5.
TEST(Emit, SymbolNamesResolveToTheLastEntryOfThatName) {
  CompilerState s = emittingState();
  s.Symbols = {{"COUNT", "B0~12", 0, 'B', 0}, {"COUNT", "B1~40", 0, 'B', 1}};
  EmitInstruction(s, "incf", "COUNT", "f");
  std::vector<std::string> want = {I("bsf", "status,5"), I("incf", "40,f"), I("bcf", "status,5")};
  EXPECT_EQ(s.Out.lines(), want);
}

// The pending comment is written once, numbered with TotalLineCount (12), before the first
// instruction. The second instruction gets no copy.
TEST(Emit, PendingCommentGoesBeforeTheFirstInstructionOnly) {
  CompilerState s = emittingState();
  s.TotalLineCount = 12;
  s.PendingComment = "; HIGH RB.0";
  EmitInstruction(s, "bsf", "6,0");
  EmitInstruction(s, "bsf", "6,1");
  std::vector<std::string> want = {test::SourceComment(12, " HIGH RB.0"), I("bsf", "6,0"), I("bsf", "6,1")};
  EXPECT_EQ(s.Out.lines(), want);
}

// A comment's marker carries the line number in full, here six digits for 100000. Text that does
// not begin with ';' is written unchanged.
TEST(Emit, SourceCommentMarkerGrowsPastFiveDigits) {
  CompilerState s = emittingState();
  s.TotalLineCount = 100000;
  WriteSourceComment(s, ";X");
  s.TotalLineCount = 7;
  WriteSourceComment(s, "not a comment");
  EXPECT_EQ(s.Out.lines()[0],
            ";\xF8~\xF8"
            "100000X");
  EXPECT_EQ(s.Out.lines()[1], "not a comment");
}

// EmitPlain and EmitDirect pass their operands through without bank handling. SelectBank(0x85)
// sets status bit 5 (bank 1) and DeselectBank(0x105) clears status bit 6 (bank 2).
TEST(Emit, PlainDirectAndBankHelpers) {
  CompilerState s = emittingState();
  EmitPlain(s, "bcf", "GIE");
  EmitDirect(s, "movf", "ARG0", "w", "ERG", "movwf");
  SelectBank(s, 0x85);
  DeselectBank(s, 0x105);
  SelectBank(s, 0x100);  // 256 selects nothing
  std::vector<std::string> want = {I("bcf", "GIE"), I("movf", "ARG0,w"), I("movwf", "ERG"),
                                   I("bsf", "status,5"), I("bcf", "status,6")};
  EXPECT_EQ(s.Out.lines(), want);
  EXPECT_EQ(s.ProgramWords, 5);
  // The 5 words are the five lines above, each counted by these helpers as well.
  EXPECT_FALSE(s.CodeOnLine);  // only EmitInstruction marks a line as code for the debug file
}

// Trace: RomSize is 10 and 10 words are used. Adding 5 (total 15) leaves ErrorCode 0, and the next
// single word (total 16) sets 29. The count keeps growing past the memory size.
TEST(Emit, ProgramMemoryFullIsError29) {
  CompilerState s = emittingState();
  s.Device.RomSize = 10;
  s.ProgramWords = 10;
  AddProgramWords(s, 5);
  EXPECT_EQ(s.ErrorCode, 0);
  AddProgramWords(s, 1);
  EXPECT_EQ(s.ErrorCode, 29);
  EXPECT_EQ(s.ProgramWords, 16);
}

// The last statements of a program add their words after the last check in the runtime block:
// a program whose estimate ends past the memory is error 29 all the same, not a SRC file the
// pager refuses. The I2C program below is estimated at 259 words.
TEST(Emit, AnEstimateEndingPastTheMemoryIsError29) {
  const std::vector<std::string> program = {"DEFINE FIRST = AUTO",
                                            "DEFINE SECOND = AUTO",
                                            "DEFINE FAILED = AUTO",
                                            "LOW RB,2",
                                            "I2CINIT RB,1,0",
                                            "I2CWRITE $A0, 0, \"H\", \"i\"",
                                            "WAIT 10",
                                            "I2CWRITE $A0, 0",
                                            "I2CREAD $A0, FIRST, SECOND",
                                            "LET FAILED = ERR_ AND 8",
                                            "IF FAILED <> 0 THEN GOTO DONE",
                                            "IF FIRST <> \"H\" THEN GOTO DONE",
                                            "IF SECOND = \"i\" THEN HIGH RB,2",
                                            "DONE:"};
  const struct {
    const char* device;
    int error;
  } cases[] = {{"10F200", 29}, {"10F204", 29}, {"10F202", 0}, {"10F206", 0}};
  for (const auto& c : cases) {
    // SCOPED_TRACE attaches the device name to any failure inside this loop pass.
    SCOPED_TRACE(c.device);
    EXPECT_EQ(test::compileStatements(c.device, program).error, c.error);
  }
}

// A label is refused if a label of that name already exists or if a symbol has that name, here
// PORTB.
TEST(Labels, DefinedTwiceOrNamedLikeASymbolIsError1) {
  CompilerState s;
  s.Pass = 1;
  s.Symbols = {{"PORTB", "X0~6", 0, 0, 0}};
  DefineLabel(s, "LOOP:");
  EXPECT_EQ(s.ErrorCode, 0);
  DefineLabel(s, "LOOP:");
  EXPECT_EQ(s.ErrorCode, 1);
  // ErrorCode stays set once raised, so it is reset here for the PORTB check to show its own
  // result.
  s.ErrorCode = 0;
  DefineLabel(s, "PORTB:");
  EXPECT_EQ(s.ErrorCode, 1);
}

// 254 labels fit. The 255th sets error 2 and is not added, so the table stays at 254.
TEST(Labels, The255thLabelIsError2) {
  CompilerState s;
  s.Pass = 1;
  for (int i = 1; i <= 254; ++i) DefineLabel(s, "L" + std::to_string(i) + ":");
  EXPECT_EQ(s.ErrorCode, 0);
  DefineLabel(s, "L255:");
  EXPECT_EQ(s.ErrorCode, 2);
  EXPECT_EQ(s.LabelTable.size(), 254u);
}

// In pass 2 the label is written without its colon and takes the current word count (42) as its
// address. Its text stays in DbgLabel for the next debug record.
TEST(Labels, PassTwoWritesTheLabelAndItsAddress) {
  CompilerState s = emittingState();
  s.LabelTable = {{"LOOP", 0, 0}};
  s.ProgramWords = 42;
  DefineLabel(s, "LOOP:");
  EXPECT_EQ(s.Out.lines(), std::vector<std::string>{"LOOP"});
  EXPECT_EQ(s.LabelTable[0].words, 42);
  EXPECT_EQ(s.DbgLabel, "LOOP:");
}

}  // namespace
}  // namespace ky::compiler

namespace ky::compiler {
namespace {

// Inputs of one WriteDebugRecord call and the single record line it should write.
struct DbgCase {
  const char* name;
  const char* raw;
  const char* keyword;
  const char* dbgLabel;
  const char* ifTarget;
  const char* token1;
  bool inAsm;
  const char* record;  // "" when no record is written
};

class DebugRecords : public ::testing::TestWithParam<DbgCase> {};

TEST_P(DebugRecords, LabelFieldAndStatementColumn) {
  const DbgCase& c = GetParam();
  CompilerState s;
  s.Pass = 2;
  s.DbgOut.open("unused");
  s.RawLine = c.raw;
  s.Keyword = c.keyword;
  s.DbgLabel = c.dbgLabel;
  s.IfGotoTarget = c.ifTarget;
  s.InAsmBlock = c.inAsm;
  s.Tokens[1] = c.token1;
  s.TokenCount = 1;
  s.CodeOnLine = true;
  // 20 against 18 means the line produced 2 new words, which is one of the conditions for writing
  // a record.
  s.ProgramWords = 20;
  s.LastDbgWords = 18;
  WriteDebugRecord(s);
  std::vector<std::string> want;
  if (*c.record) want.push_back(c.record);
  EXPECT_EQ(s.DbgOut.lines(), want);
  if (*c.record) {
    // Once a record is written, LastDbgWords catches up with ProgramWords and the label is used
    // up, so the next line starts fresh.
    EXPECT_EQ(s.LastDbgWords, 20);
    EXPECT_TRUE(s.DbgLabel.empty());
  }
}

// A record is built from the label field ("$$*" when the line has no label), a backslash, the
// IF-GOTO target with its own backslash when there is one, and the raw line with the label padded
// before the statement. In an assembler block the first word becomes the label, upper-cased. An
// INTERRUPT line writes no record.
INSTANTIATE_TEST_SUITE_P(
    Rules, DebugRecords,
    ::testing::Values(DbgCase{"Plain", "HIGH RB.0", "HIGH", "", "", "RB", false, "$$*\\         HIGH RB.0"},
                      DbgCase{"Labelled", "LOOP: GOTO LOOP", "GOTO", "LOOP:", "", "LOOP", false,
                              "LOOP\\LOOP\\LOOP:    GOTO LOOP"},
                      DbgCase{"IfTarget", "  IF A = 1 THEN GOTO X", "IF", "", "X", "A", false,
                              "$$*\\X\\         IF A = 1 THEN GOTO X"},
                      DbgCase{"AsmLabel", "again decfsz n,f", "DECFSZ", "", "", "N", true,
                              "AGAIN\\AGAIN:   decfsz n,f"},
                      DbgCase{"InterruptLineHasNone", "INTERRUPT X", "INTERRUPT", "", "", "X", false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Either condition alone suppresses the record: the first call adds no new words (5 against 5),
// and the second has words but CodeOnLine is false.
TEST(DebugRecordsSkip, NoRecordWithoutNewWordsOrCode) {
  CompilerState s;
  s.DbgOut.open("unused");
  s.RawLine = "HIGH RB.0";
  s.CodeOnLine = true;
  s.ProgramWords = s.LastDbgWords = 5;
  WriteDebugRecord(s);
  s.ProgramWords = 6;
  s.CodeOnLine = false;
  WriteDebugRecord(s);
  EXPECT_TRUE(s.DbgOut.lines().empty());
}

}  // namespace
}  // namespace ky::compiler
