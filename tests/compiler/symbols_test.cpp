/*
 * Drives the DEFINE generator on a hand-built CompilerState and reads back the replacement text of
 * each symbol it creates. Each replacement pairs a kind letter and block digit with an address
 * after "~", optionally followed by a bit. The tests cover AUTO placement across RAM blocks and
 * the 12-bit rule that arrays start at a bank's 10h. The error numbers come back in ErrorCode.
 * Device symbols are loaded from a written DEFAULT.EQU section, and their addresses are checked
 * against how EmitInstruction banks them on the 18 series. EquValue's number forms are checked
 * last.
 */
#include <gtest/gtest.h>

#include <array>

#include "common/textfile.h"
#include "compiler/core/emit.h"
#include "compiler/core/generators.h"
#include "compiler/core/symbols.h"
#include "test_util.h"

namespace ky::compiler {
namespace {

// A 14-bit device with RAM block 0 at 0Ch..4Fh and block 1 at A0h..EFh.
CompilerState definingState() {
  RegisterStatementFamilies();
  CompilerState s;
  s.Pass = 1;
  // One more than the number of device symbols, as LoadDeviceSymbols sets it in the loader test
  // below (4 symbols, 5).
  s.Device.DeviceName = "16F628";
  s.Device.VarBlockStart = {0x0C, 0xA0, 0, 0};
  s.Device.VarBlockEnd = {0x4F, 0xEF, 0, 0};
  // Blocks 2 and 3 carry -1 and are never used for AUTO. A test below sets all four to -1, and
  // allocation then fails with 65.
  s.Device.VarBlockAllocStart = {0, 0, -1, -1};
  s.Symbols = {{"PORTB", "X0~6", 0, 0, 0}, {"STATUS", "X0~3", 0, 0, 0}};
  s.FirstUserSymbol = 3;
  return s;
}

std::string define(CompilerState& s, const std::string& operands) {
  s.ErrorCode = 0;
  FindGenerator("DEFINE")(s, operands + " ");
  int k = LookupSymbol(s, s.Tokens[1]);
  return k < 0 ? "<none>" : s.Symbols[k].replacement;
}

// One state across all cases, so each AUTO follows the last. COUNT takes 12 and the word TOTAL
// takes 13..14, so TLOW and THIGH name its bytes. BUF takes 15..18, AFTER 19, and LONG starts at
// 20. HIGHREG's 200 is written as 72 in block 1, that is 200 - 128.
TEST(Define, DocumentedExamplesInOrder) {
  CompilerState s = definingState();
  // clang-format off
  const std::pair<const char*, const char*> cases[] = {
      {"COUNT = AUTO", "B0~12"},       {"TOTAL = AUTO AS WORD", "W0~13"},
      {"LED = RB 3", "B0~6,3"},        {"TLOW = TOTAL", "B0~13"},
      {"THIGH = TOTAL + 1", "B0~14"},  {"MAXV = 1000 AS CONST", "1000"},
      {"X2 40", "B0~40"},              {"X3 = 40", "B0~40"},
      {"HEXV = $20", "B0~32"},         {"BUF = AUTO (4)", "B0~15"},
      {"AFTER = AUTO", "B0~19"},       {"ST2 = STATUS", "B0~3"},
      {"FLAG = COUNT 2", "B0~12,2"},   {"LONG = AUTO AS DWORD", "D0~20"},
      {"HIGHREG = 200", "B1~72"},      {"ALIAS1 = HIGHREG + 1", "B1~73"}};
  // clang-format on
  for (auto [line, replacement] : cases) {
    EXPECT_EQ(define(s, line), replacement) << line;
    EXPECT_EQ(s.ErrorCode, 0) << line;
  }
}

TEST(Define, Refusals) {
  struct Case {
    const char* line;
    int error;
  };
  // clang-format off
  const Case cases[] = {{"X = 5", 34},         {"PORTB = 6", 13},      {"COUNT = AUTO", 0},
                        {"COUNT = 7", 13},     {"STACK = 31", 34},     {"STACK = 128", 34},
                        {"STACK 40", 14},      {"WW = AUTO (2) AS WORD", 36},
                        {"OFFS = COUNT + Q", 14}, {"NOWHERE = UNKNOWN", 1020},
                        {"BITBAD = COUNT NOSUCH", 35}, {"DEVICE Z80", 17},
                        // a number past any register, moved by an offset: refused, not overflowed
                        {"HUGE = 111111111111111111111111 - 1", 34}, {"HUGE2 = 4294967296", 34}};
  // clang-format on
  for (const Case& c : cases) {
    // A fresh state per case, so no earlier name collides.
    CompilerState s = definingState();
    // COUNT = 7 needs COUNT to exist already. Redefining it gives 13, the same number as
    // redefining the device symbol PORTB.
    if (std::string(c.line).rfind("COUNT = 7", 0) == 0) define(s, "COUNT = AUTO");
    define(s, c.line);
    EXPECT_EQ(s.ErrorCode, c.error) << c.line;
  }
}

// On pass 1 the same line would be a redefinition. On pass 2 it neither errs nor adds a symbol.
TEST(Define, PassTwoFindsTheNameAndDoesNothing) {
  CompilerState s = definingState();
  define(s, "COUNT = AUTO");
  size_t count = s.Symbols.size();
  s.Pass = 2;
  define(s, "COUNT = AUTO");
  EXPECT_EQ(s.ErrorCode, 0);
  EXPECT_EQ(s.Symbols.size(), count);
}

TEST(Define, StackAndArith32) {
  CompilerState s = definingState();
  define(s, "STACK = 40");
  EXPECT_TRUE(s.StackDefined);
  EXPECT_EQ(s.StackArea, "40");
  // The ARITH32 work area starts at 12 and takes 16 bytes, so the next AUTO byte lands at 28.
  EXPECT_EQ(define(s, "ARITH32 = AUTO"), "B0~12");
  EXPECT_TRUE(s.Arith32Defined);
  EXPECT_EQ(define(s, "NEXTV = AUTO"), "B0~28");  // after the 16-byte work area
  define(s, "SERIN SOFT");
  EXPECT_TRUE(s.SoftSerialIn);
  CompilerState e = definingState();
  e.Device.DeviceName = "18F452";
  // On the 18F452, STACK gives only warning 76 and no stack area.
  define(e, "STACK = 40");
  EXPECT_EQ(e.PendingWarning, 76);
  EXPECT_FALSE(e.StackDefined);
}

// With 65 of block 0's bytes used a word no longer fits: error 65, and the next AUTO variable is
// placed in block 1 with a bank-relative offset.
TEST(Define, AutoMovesToTheNextBlock) {
  CompilerState s = definingState();
  define(s, "FILL = AUTO (65)");
  EXPECT_EQ(s.ErrorCode, 0);
  define(s, "WORD1 = AUTO AS WORD");
  EXPECT_EQ(s.ErrorCode, 65);
  // The byte goes to block 1's A0h, written as 32 relative to the 80h bank start.
  EXPECT_EQ(define(s, "NEXTB = AUTO"), "B1~32");
}

TEST(Define, ByteArrayPastTheBlockEndIsRefused) {
  CompilerState s = definingState();
  define(s, "BIG = AUTO (69)");
  EXPECT_EQ(s.ErrorCode, 65);
  CompilerState t = definingState();
  // Block 0 ends one byte short of BIG's 69.
  define(t, "FITS = AUTO (68)");  // 0Ch..4Fh is 68 bytes
  EXPECT_EQ(t.ErrorCode, 0);
}

TEST(Define, NoBlockNoAutoVariable) {
  CompilerState s = definingState();
  s.Device.VarBlockAllocStart = {-1, -1, -1, -1};
  define(s, "V1 = AUTO");
  EXPECT_EQ(s.ErrorCode, 65);
}

// A 12-bit core addresses array element n as its bank's 10h + n, so an AUTO array must begin
// there. The blocks are those of the 16C57 (bank 0 18h..1Fh, banks 1 to 3 at 10h..1Fh) unless
// a case takes some away.
TEST(Define, TwelveBitArraysStartAtTheirBanks10h) {
  // placed is the expected replacement text; the refused steps expect it empty.
  struct Step {
    const char* define;
    const char* placed;
    int error;
  };
  struct Case {
    const char* name;
    std::array<int, 4> allocStart;
    std::vector<Step> steps;
  };
  // clang-format off
  const Case cases[] = {
      {"first array into bank 1 though block 0 has room", {0, 0, 0, 0},
       {{"AA = AUTO", "B0~24", 0}, {"BUF = AUTO (4)", "B1~16", 0}, {"BB = AUTO", "B0~25", 0}}},
      {"a bank whose 10h is taken is passed over", {0, 0, 0, 0},
       {{"BUF = AUTO (4)", "B1~16", 0}, {"BUF2 = AUTO (16)", "B2~16", 0}, {"BUF3 = AUTO (2)", "B3~16", 0},
        {"BUF4 = AUTO (2)", "", 65}}},
      {"the scalars behind an array stay clear of it", {0, 0, 0, 0},
       {{"F1 = AUTO (1)", "B0~24", 0}, {"FILL = AUTO AS DWORD", "D0~25", 0}, {"BUF = AUTO (3)", "B1~16", 0},
        {"N1 = AUTO", "B0~29", 0}, {"N2 = AUTO", "B0~30", 0}, {"N3 = AUTO", "B0~31", 0}, {"N4 = AUTO", "B1~19", 0}}},
      {"more than sixteen elements do not fit a bank", {0, 0, 0, 0}, {{"BIG = AUTO (17)", "", 65}}},
      {"no banked RAM, no 12-bit array", {0, -1, -1, -1}, {{"BUF = AUTO (2)", "", 65}}},
      {"an offset would move element 0 off 10h", {0, 0, 0, 0}, {{"BUF = AUTO + 1 (2)", "", 46}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CompilerState s = definingState();
    s.Device.DeviceName = "16C57";
    // Banks 1 to 3 use 90h..9Fh, which the replacement writes as 16 onward.
    s.Device.VarBlockStart = {0x18, 0x90, 0x90, 0x90};
    s.Device.VarBlockEnd = {0x1F, 0x9F, 0x9F, 0x9F};
    s.Device.VarBlockAllocStart = c.allocStart;
    for (const Step& step : c.steps) {
      EXPECT_EQ(define(s, step.define), step.placed) << step.define;
      EXPECT_EQ(s.ErrorCode, step.error) << step.define;
    }
  }
}

TEST(DeviceSymbols, SectionLinesBecomeRegisterSymbols) {
  test::ScratchFolder dir;
  // A section runs from ":name" to a lone ":". The indented " RP0 EQU 5" line yields no symbol,
  // which is why five EQU lines give four symbols.
  dir.write("DEFAULT.EQU",
            ":16F84\r\nSTATUS EQU 3\r\nTRISB EQU 86H\r\n RP0 EQU 5\r\nRP0 EQU 3 5\r\nLIT EQU ABC\r\n"
            ":\r\n:16F628\r\nPORTA EQU 5\r\n:\r\n");
  CompilerState s;
  s.ProgramDir = dir.path().string() + "/";
  s.Device.DeviceName = "16F84";
  LoadDeviceSymbols(s);
  ASSERT_EQ(s.ErrorCode, 0);
  ASSERT_EQ(s.Symbols.size(), 4u);
  EXPECT_EQ(s.Symbols[0].replacement, "X0~3");
  // TRISB's 86H becomes bank 1, address 6. "3 5" becomes register 3, bit 5, and the non-number ABC
  // is kept as text.
  EXPECT_EQ(s.Symbols[1].replacement, "X1~6");
  EXPECT_EQ(s.Symbols[2].replacement, "X0~3,5");
  EXPECT_EQ(s.Symbols[3].replacement, "ABC");
  EXPECT_EQ(s.FirstUserSymbol, 5);

  // the part is named once: the same one again adds nothing, another one is refused
  EXPECT_EQ(LoadDeviceSymbols(s), 0);
  EXPECT_EQ(s.Symbols.size(), 4u);
  s.Device.DeviceName = "16F628";
  EXPECT_EQ(LoadDeviceSymbols(s), 1017);
  CompilerState other;
  other.ProgramDir = s.ProgramDir;
  // A part without a section gives 51, and a folder without the file gives 58.
  other.Device.DeviceName = "16F877";
  LoadDeviceSymbols(other);
  EXPECT_EQ(other.ErrorCode, 51);
  CompilerState none;
  none.ProgramDir = dir.path().string() + "/nowhere/";
  LoadDeviceSymbols(none);
  EXPECT_EQ(none.ErrorCode, 58);
}

// The loader's 256-byte banks meet the emitter's access-bank rule: F80h..FFFh and 00h..7Fh go
// through the access bank, F00h..F7Fh and 80h..FFh through movlb with the banked flag.
TEST(DeviceSymbols, EighteenSeriesRegistersReachTheAccessBankAsTheEmitterExpects) {
  test::ScratchFolder dir;
  dir.write("DEFAULT.EQU",
            ":18F452\r\nPORTB EQU 0F81H\r\nLOWSFR EQU 0F70H\r\nLOWRAM EQU 60H\r\nHIRAM EQU 90H\r\n:\r\n");
  CompilerState s;
  s.ProgramDir = dir.path().string() + "/";
  s.Device.DeviceName = "18F452";
  LoadDeviceSymbols(s);
  ASSERT_EQ(s.ErrorCode, 0);
  // Pass 2 with the frame written lets EmitInstruction write its lines to Out, where lines() reads
  // them back.
  s.Pass = 2;
  s.FrameWritten = true;
  s.Out.open("unused");
  EmitInstruction(s, "bsf", "PORTB", "0");
  EmitInstruction(s, "clrf", "LOWSFR");
  EmitInstruction(s, "clrf", "LOWRAM");
  EmitInstruction(s, "clrf", "HIRAM");
  // 0F81H becomes 129 with the access flag. 0F70H needs movlb 15 and the banked flag on 112. 60H
  // is 96 through the access bank, and 90H needs movlb 0 with the banked flag on 144.
  std::vector<std::string> want = {InstructionLine("bsf", "129,0,A"), InstructionLine("movlb", "15"),
                                   InstructionLine("clrf", "112,1"),  InstructionLine("clrf", "96,A"),
                                   InstructionLine("movlb", "0"),     InstructionLine("clrf", "144,1")};
  EXPECT_EQ(s.Out.lines(), want);
}

TEST(DeviceSymbols, EquNumbers) {
  EXPECT_EQ(EquValue("0AH"), 10);
  // A trailing B reads binary (101B is 5), but 0BH ends in H and reads hex as 11. Text that is not
  // a whole number gives no value.
  EXPECT_EQ(EquValue("101B"), 5);
  EXPECT_EQ(EquValue("0BH"), 11);
  EXPECT_EQ(EquValue("12"), 12);
  EXPECT_FALSE(EquValue("ABC"));
  EXPECT_FALSE(EquValue("12X"));
}

}  // namespace
}  // namespace ky::compiler
