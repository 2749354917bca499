#include <gtest/gtest.h>

#include <algorithm>

#include "compiler/core/emit.h"
#include "compiler/core/optimizer.h"

namespace ky::compiler {
namespace {

std::string I(const std::string& m, const std::string& ops) { return InstructionLine(m, ops); }
std::string C(const std::string& line) { return ";" + line.substr(1); }

// A plain instruction after a candidate, so that only the rule under test can keep it.
const std::string kNext = I("addlw", "1");

struct OptCase {
  const char* name;
  std::vector<std::string> in;  // after the four header lines that fill the window
  std::vector<std::string> out;
  int wordsSaved;
};

class Peephole : public ::testing::TestWithParam<OptCase> {};

TEST_P(Peephole, RewritesTheWindow) {
  const OptCase& c = GetParam();
  const std::vector<std::string> head = {";a", ";b", ";c", ";d"};
  std::vector<std::string> in = head;
  in.insert(in.end(), c.in.begin(), c.in.end());
  CompilerState s;
  s.ProgramWords = 100;
  auto out = OptimizeOutput(s, in);
  std::vector<std::string> want = head;
  want.insert(want.end(), c.out.begin(), c.out.end());
  EXPECT_EQ(out, want);
  EXPECT_EQ(s.ProgramWords, 100 - c.wordsSaved);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Rules, Peephole,
    ::testing::Values(
        OptCase{"BankOffThenOn", {I("bcf", "status,5"), I("bsf", "status,5")},
                {C(I("bcf", "status,5")), C(I("bsf", "status,5"))}, 0},
        OptCase{"BankSwitchAroundLiteral",
                {I("bcf", "status,5"), I("bcf", "status,6"), I("movlw", "12"), I("bsf", "status,5"),
                 I("bsf", "status,6")},
                {C(I("bcf", "status,5")), C(I("bcf", "status,6")), I("movlw", "12"),
                 C(I("bsf", "status,5")), C(I("bsf", "status,6"))},
                0},
        OptCase{"ReloadAfterStore", {I("movwf", "A_"), I("movf", "A_,w"), I("addlw", "1")},
                {I("movwf", "A_"), C(I("movf", "A_,w")), I("addlw", "1")}, 1},
        // the load sets Z, the store does not: a test of Z right after keeps it
        OptCase{"ReloadBeforeZeroTestStays", {I("movwf", "A_"), I("movf", "A_,w"), I("btfsc", "status,2")},
                {I("movwf", "A_"), I("movf", "A_,w"), I("btfsc", "status,2")}, 0},
        OptCase{"ReloadBeforeZeroJumpStays", {I("movwf", "A_"), I("movf", "A_,w"), I("jnz", "X")},
                {I("movwf", "A_"), I("movf", "A_,w"), I("jnz", "X")}, 0},
        OptCase{"ReloadBeforeLabelStays", {I("movwf", "A_"), I("movf", "A_,w"), "$_L2      andlw     3"},
                {I("movwf", "A_"), I("movf", "A_,w"), "$_L2      andlw     3"}, 0},
        OptCase{"ReloadAtTheEndStays", {I("movwf", "A_"), I("movf", "A_,w")},
                {I("movwf", "A_"), I("movf", "A_,w")}, 0},
        OptCase{"ReloadOfTheSameRegister", {I("movwf", "ARG1"), I("movf", "ARG1,w"), I("movwf", "ARG2")},
                {I("movwf", "ARG1"), C(I("movf", "ARG1,w")), I("movwf", "ARG2")}, 1},
        // Names that only share their last characters are different registers.
        OptCase{"ReloadOfAnotherNameSameEnding", {I("movwf", "21"), I("movf", "ARG1,w"), kNext},
                {I("movwf", "21"), I("movf", "ARG1,w"), kNext}, 0},
        OptCase{"ReloadOfLongerName", {I("movwf", "CNT_"), I("movf", "NT_,w"), kNext},
                {I("movwf", "CNT_"), I("movf", "NT_,w"), kNext}, 0},
        OptCase{"ReloadOfPartOfStore", {I("movwf", "ERG+1"), I("movf", "ERG,w"), kNext},
                {I("movwf", "ERG+1"), I("movf", "ERG,w"), kNext}, 0},
        OptCase{"ReloadOfAnotherName", {I("movwf", "A_"), I("movf", "B_,w"), kNext},
                {I("movwf", "A_"), I("movf", "B_,w"), kNext}, 0},
        OptCase{"ReloadIntoFileStays", {I("movwf", "A_"), I("movf", "A_,f"), kNext},
                {I("movwf", "A_"), I("movf", "A_,f"), kNext}, 0},
        OptCase{"LabelledReloadStays", {I("movwf", "A_"), "$_L1      movf      A_,w", kNext},
                {I("movwf", "A_"), "$_L1      movf      A_,w", kNext}, 0},
        OptCase{"ReloadAfterSkippedStoreStays",
                {I("btfsc", "status,0"), I("movwf", "A_"), I("movf", "A_,w"), kNext},
                {I("btfsc", "status,0"), I("movwf", "A_"), I("movf", "A_,w"), kNext}, 0},
        OptCase{"ReloadAfterSkipAndCommentStays",
                {I("decfsz", "C_,f"), ";note", I("movwf", "A_"), I("movf", "A_,w"), kNext},
                {I("decfsz", "C_,f"), ";note", I("movwf", "A_"), I("movf", "A_,w"), kNext}, 0},
        OptCase{"CommentBetweenBlocksRules", {I("movwf", "A_"), ";note", I("movf", "A_,w"), kNext},
                {I("movwf", "A_"), ";note", I("movf", "A_,w"), kNext}, 0},
        // W holds the sum after "addwf X,w": loading X again is needed.
        OptCase{"ReloadAfterCombineStays", {I("addwf", "ARG0,w"), I("movf", "ARG0,w"), kNext},
                {I("addwf", "ARG0,w"), I("movf", "ARG0,w"), kNext}, 0},
        OptCase{"LoadAfterCombineStays", {I("subwf", "ARG0,w"), I("movf", "ARG0+1,w"), kNext},
                {I("subwf", "ARG0,w"), I("movf", "ARG0+1,w"), kNext}, 0},
        OptCase{"JumpAfterJump", {I("goto", "X"), I("goto", "Y")}, {I("goto", "X"), C(I("goto", "Y"))}, 1},
        OptCase{"JumpAfterCompilerJump", {I("goto", "$_IF1"), I("goto", "Y")},
                {I("goto", "$_IF1"), I("goto", "Y")}, 0},
        OptCase{"LabelledJumpStays", {I("goto", "X"), "$_EL1     goto      Y"},
                {I("goto", "X"), "$_EL1     goto      Y"}, 0},
        OptCase{"ClrwdtAfterGoto", {I("goto", "X"), I("clrwdt", "")}, {I("goto", "X"), C(I("clrwdt", ""))}, 1},
        OptCase{"ClrwdtAfterRetlw", {I("retlw", "0"), I("clrwdt", "")}, {I("retlw", "0"), C(I("clrwdt", ""))}, 1},
        OptCase{"LeftoverBankTag", {I("movf", "B1~32,w")}, {I("movf", "32,w")}, 0}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(PeepholeWindow, ShortInputKeepsTheMarkers) {
  CompilerState s;
  auto out = OptimizeOutput(s, {"a", "b", "c"});
  EXPECT_EQ(out, (std::vector<std::string>{"><", "a", "b", "c"}));
}

// Bank 1 stays selected over instructions that act the same in every bank: literals, the core
// registers and the common RAM at 70h..7Fh (ARG5 at 7Eh on the 16F877A), never over a skip, a
// label or a register of bank 0 alone, and not where 70h..7Fh is not known to be common.
TEST(PeepholeBanks, BankOneStaysOverCommonRegisters) {
  const std::string off = I("bcf", "status,5"), on = I("bsf", "status,5");
  struct Case {
    const char* device;
    std::vector<std::string> between;
    bool removed;
  };
  const Case kCases[] = {
      {"16F877A", {I("movlw", "7")}, true},
      {"16F877A", {I("xorlw", "232"), I("movwf", "ARG5")}, true},
      {"16F877A", {I("bsf", "status,0")}, true},
      {"16F877A", {I("movf", "fsr,W")}, true},
      {"16F877A", {I("movwf", "39")}, false},
      {"16F877A", {I("bsf", "status,6")}, false},
      {"16F877A", {I("btfsc", "status,0")}, false},
      {"16F877A", {I("call", "$$SUB16")}, false},
      {"16F877A", {"$_L1      movlw     7"}, false},
      {"16F877A", {I("movlw", "1"), I("movlw", "2"), I("movlw", "3")}, false},
      {"16C74", {I("movwf", "ARG5")}, false},
  };
  for (const Case& c : kCases) {
    CompilerState s;
    s.Device.DeviceName = c.device;
    s.Symbols.push_back({"ARG5", "X0~126", 0, 0, 0});
    s.Symbols.push_back({"FSR", "X0~4", 0, 0, 0});
    s.Symbols.push_back({"STATUS", "X0~3", 0, 0, 0});
    std::vector<std::string> in = {";a", ";b", ";c", ";d", I("bsf", "status,5"), I("movwf", "32"), off};
    in.insert(in.end(), c.between.begin(), c.between.end());
    in.insert(in.end(), {on, I("movwf", "33"), I("bcf", "status,5")});
    std::vector<std::string> want = in;
    if (c.removed) {
      want[6] = C(off);
      want[7 + c.between.size()] = C(on);
    }
    EXPECT_EQ(OptimizeOutput(s, in), want) << c.device << " " << c.between.front();
  }
}

// Runtime routines keep their text (and timing): the rule is off from a $$ label to the next label.
TEST(PeepholeBanks, RoutinesKeepTheirBankSelections) {
  CompilerState s;
  s.Device.DeviceName = "16F877A";
  const std::vector<std::string> in = {
      "$$INKEY   bsf       status,5", I("movf", "136,w"), I("bcf", "status,5"), I("movlw", "15"),
      I("bsf", "status,5"),           I("movwf", "136"),  I("bcf", "status,5"), "$_L1",
      I("bsf", "status,5"),           I("movwf", "160"),  I("bcf", "status,5"), I("movlw", "15"),
      I("bsf", "status,5"),           I("movwf", "161"),  I("bcf", "status,5")};
  std::vector<std::string> want = in;
  want[10] = C(want[10]);
  want[12] = C(want[12]);
  EXPECT_EQ(OptimizeOutput(s, in), want);
}

// A ",W" load right after the store of the same general register (source comments between) goes
// when the next instruction sets Z itself; a port, a skipped store, a label, a following Z test or
// an instruction that leaves Z alone keep it, and so does a 12-bit core.
TEST(PeepholeReloads, UpperCaseLoadGoesWhenZIsSetAgain) {
  struct Case {
    const char* device;
    std::vector<std::string> lines;  // the load is always the line after "movwf"
    bool removed;
  };
  const std::string note = ";>< 00018LET SUM = SUM + TV";
  const Case kCases[] = {
      {"16F877A", {I("movwf", "50"), note, I("movf", "50,W"), I("addwf", "49")}, true},
      {"16F877A", {I("movwf", "50"), I("movf", "50,W"), I("xorlw", "3")}, true},
      {"16F877A", {I("movwf", "38+1"), I("movf", "38+1,W"), I("iorwf", "ARG5")}, true},
      {"16F877A", {I("movwf", "50"), I("movf", "50,W"), I("movwf", "51")}, false},
      {"16F877A", {I("movwf", "50"), I("movf", "50,W"), I("jnz", "L")}, false},
      {"16F877A", {I("movwf", "6"), I("movf", "6,W"), I("addwf", "49")}, false},
      {"16F877A", {I("movwf", "50"), I("movf", "51,W"), I("addwf", "49")}, false},
      {"16F877A", {I("btfsc", "status,0"), I("movwf", "50"), I("movf", "50,W"), I("addwf", "49")}, false},
      {"16F877A", {I("movwf", "50"), "$_L1      movf      50,W", I("addwf", "49")}, false},
      {"12F509", {I("movwf", "50"), I("movf", "50,W"), I("addwf", "49")}, false},
  };
  for (const Case& c : kCases) {
    CompilerState s;
    s.Device.DeviceName = c.device;
    s.ProgramWords = 100;
    std::vector<std::string> in = {";a", ";b", ";c", I("clrf", "48")};
    in.insert(in.end(), c.lines.begin(), c.lines.end());
    std::vector<std::string> want = in;
    auto load = std::find_if(want.begin() + 4, want.end(), [](const std::string& l) {
      return l.find("movf      ") != std::string::npos && l.find(",W") != std::string::npos;
    });
    if (c.removed) *load = C(*load);
    EXPECT_EQ(OptimizeOutput(s, in), want) << c.device << " " << c.lines.back();
    EXPECT_EQ(s.ProgramWords, c.removed ? 99 : 100) << c.lines.back();
  }
}

// Bank selects across statements in the main program: a select goes when no instruction reads its
// bit before the bit is written again, or when the bit surely holds that value already. Paths that
// meet with different banks, call targets, skips and computed jumps keep theirs.
TEST(PeepholeBanks, SelectsFollowTheFlowOfTheProgram) {
  const std::string on = I("bsf", "status,5"), off = I("bcf", "status,5");
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::vector<size_t> dropped;  // indices into lines
  };
  const Case kCases[] = {
      {"StatementsInBankOne",
       {on, I("movwf", "32"), off, ";>< 00002LET", I("movlw", "1"), on, I("movwf", "33"), off},
       {2, 5, 7}},
      {"BankZeroReadAfter", {on, I("movwf", "32"), off, I("movwf", "33")}, {}},
      {"SkippedSelectStays", {on, I("movwf", "32"), I("btfsc", "status,0"), off, I("movwf", "33")}, {}},
      {"SkipReadsItsBank",
       {on, I("movwf", "32"), off, I("btfss", "33,0"), I("goto", "$_Z"), on, I("movwf", "34")},
       {}},
      {"PathsMeetInOneBank",
       {on, I("movwf", "32"), off, I("jz", "$_A"), on, I("movwf", "33"), "$_A", I("movlw", "1"), on,
        I("movwf", "34")},
       {2, 4, 8}},
      {"PathsMeetInTwoBanks",
       {off, I("movwf", "33"), I("jz", "$_A"), on, I("movwf", "32"), "$_A", on, I("movwf", "32"), off},
       {8}},
      {"LoopHeadSeesTheBackEdge", {off, "$_L", I("movwf", "33"), on, I("movwf", "32"), I("goto", "$_L")}, {}},
      {"CallTargetStays",
       {on, I("movwf", "32"), I("call", "$_S"), I("goto", "$_E"), "$_S", on, I("movwf", "33"),
        I("return", ""), "$_E"},
       {}},
      {"ComputedJumpReadsTheBank", {on, I("movwf", "32"), off, I("movwf", "PCL")}, {}},
  };
  for (const Case& c : kCases) {
    CompilerState s;
    s.Device.DeviceName = "16F877A";
    s.ProgramWords = 100;
    s.Symbols.push_back({"PCL", "X0~2", 0, 0, 0});
    s.Symbols.push_back({"STATUS", "X0~3", 0, 0, 0});
    std::vector<std::string> in = {";a", ";b", ";c", ";*****  main program  *****"};
    in.insert(in.end(), c.lines.begin(), c.lines.end());
    in.push_back("$_Z       goto      $_Z");  // the program's end reads no bank
    std::vector<std::string> want = in;
    for (size_t k : c.dropped) want[4 + k] = C(want[4 + k]);
    EXPECT_EQ(OptimizeOutput(s, in), want) << c.name;
    EXPECT_EQ(s.ProgramWords, 100 - static_cast<int>(c.dropped.size())) << c.name;
  }
}

}  // namespace
}  // namespace ky::compiler
