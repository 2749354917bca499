// INTERRUPT, INTPROC and INTEND: the frame's entry, $$INTER and $$STACKU, the exit of INTEND, the
// edge in the start-up OPTION value, the guard around main-program statements, the meeting with
// CLOCK, and every error of the statements.
#include <gtest/gtest.h>

#include <algorithm>

#include "test_util.h"

namespace ky::compiler {
namespace {

using test::I;

// error is the number read from T.ERR; src is all of T.SRC; library and code are cut out of src
// between the markers that compile() names.
struct Compiled {
  int error = 0;
  std::vector<std::string> src;  // the whole output
  std::vector<std::string> library, code;
};

// Each call gets its own scratch folder, so no case sees another's T.SRC or T.ERR; the program
// starts with a DEFINE DEVICE line with WDT_OFF, and every line ends in CR LF.
Compiled compile(const std::string& device, const std::vector<std::string>& lines) {
  test::ScratchFolder dir;
  std::string bytes = "DEFINE DEVICE = " + device + ", WDT_OFF\r\n";
  for (const auto& l : lines) bytes += l + "\r\n";
  dir.write("T.bas", bytes);
  dir.run({"T", "/E"}, {}, std::string(KY_PROGRAM_DIR) + "/");
  Compiled c;
  c.error = test::errorNumber(test::readTextLines((dir.path() / "T.ERR").string()));
  c.src = test::readTextLines((dir.path() / "T.SRC").string());
  c.library = test::linesBetween(c.src, ";******* runtime subroutines *******", "$_START", false);
  // The marker is split into two literals because an E right after \xB0 would otherwise be read as
  // part of the hex escape.
  c.code = test::linesBetween(c.src, ";*****  main program  *****",
                              "$\xB0"
                              "END_X",
                              true);
  return c;
}

// The lines from `first` (inclusive) on, `count` of them.
std::vector<std::string> from(const std::vector<std::string>& lines, const std::string& first, size_t count) {
  auto at = std::find(lines.begin(), lines.end(), first);
  if (at == lines.end()) return {};
  // The count is clamped to the lines left, so a short tail gives a shorter vector and the
  // callers' ASSERT_EQ on the size fails instead of reading past the end; an absent first line
  // gives an empty vector.
  size_t n = std::min<size_t>(count, lines.end() - at);
  return {at, at + n};
}

bool contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

const std::vector<std::string> kRoutine = {"ISR: INTPROC", "INC XX", "INTEND"};

// XX is defined first, so it takes address 12 on the 16F84; GOTO DONE jumps over the routine so
// the main program does not fall into it.
std::vector<std::string> program(const std::string& interrupt,
                                 std::vector<std::string> main = {"LET XX = 1"}) {
  std::vector<std::string> lines = {"DEFINE XX = AUTO", interrupt};
  lines.insert(lines.end(), main.begin(), main.end());
  lines.push_back("GOTO DONE");
  lines.insert(lines.end(), kRoutine.begin(), kRoutine.end());
  lines.push_back("DONE:");
  return lines;
}

TEST(Interrupts, WithoutSaveAreaTheEntryKeepsFsrAndPclathAndMainStatementsAreGuarded) {
  Compiled c = compile("16F84", program("INTERRUPT ISR, HL"));
  ASSERT_EQ(c.error, 0);
  // ERR_ is kept in a byte of its own, placed after XX when INTERRUPT is met
  EXPECT_EQ(
      from(c.src, "$_INTUP", 13),
      (std::vector<std::string>{"$_INTUP", I("movwf", "PUPOPW"), I("swapf", "status,w"), I("clrf", "status"),
                                I("movwf", "PUPOPS"), I("movf", "FSR,w"), I("movwf", "PUPOPF"),
                                I("movf", "PCLATH,w"), I("movwf", "PUPOPP"), I("clrf", "PCLATH"),
                                I("movf", "ERR_,w"), I("movwf", "13"), I("goto", "$$CLK")}));
  // Without CLOCK, $$CLK is only a nop in front of $$INTER, which jumps to the routine.
  EXPECT_EQ(from(c.library, "$$CLK     nop", 2),
            (std::vector<std::string>{"$$CLK     nop", "$$INTER   goto      ISR"}));
  // HL clears INTEDG (bit 6) of the start-up OPTION value
  EXPECT_TRUE(contains(c.src, I("movlw", "191")));
  // the enable bit found is kept in ERR_ bit 6 and given back, not simply set
  EXPECT_EQ(
      from(c.code, I("bcf", "ERR_,6"), 8),
      (std::vector<std::string>{I("bcf", "ERR_,6"), I("btfsc", "GIE"), I("bsf", "ERR_,6"), I("bcf", "GIE"),
                                I("movlw", "1"), I("movwf", "12"), I("btfsc", "ERR_,6"), I("bsf", "GIE")}));
  // After INC XX the exit gives ERR_ back from its byte 13 to 60, then FSR from 58, PCLATH from 57
  // and STATUS from 59, and W through two swapf of 79 so the flags stay as restored.
  EXPECT_EQ(from(c.code, "ISR", 13),
            (std::vector<std::string>{"ISR", I("incf", "12"), I("movf", "13,W"), I("movwf", "60"),
                                      I("movf", "58,W"), I("movwf", "4"), I("movf", "57,W"), I("movwf", "10"),
                                      I("swapf", "59,w"), I("movwf", "status"), I("swapf", "79"),
                                      I("swapf", "79,w"), I("retfie")}));
}

TEST(Interrupts, SaveAreaIsFilledByStackuAndEmptiedByIntend) {
  Compiled c = compile("16F84", program("INTERRUPT ISR, LH, STACK = 40"));
  ASSERT_EQ(c.error, 0);
  // With a save area, PCLATH goes to slot 12 of the area at entry and FSR is not saved there;
  // $$STACKU saves it later.
  EXPECT_EQ(from(c.src, "$_INTUP", 9),
            (std::vector<std::string>{"$_INTUP", I("movwf", "PUPOPW"), I("swapf", "status,w"),
                                      I("clrf", "status"), I("movwf", "PUPOPS"), I("movf", "PCLATH,w"),
                                      I("movwf", "40+12"), I("clrf", "PCLATH"), I("goto", "$$CLK")}));
  // $$STACKU is thirteen movf/movwf pairs at indices 1 to 26, pair k at 2k+1 and 2k+2: slots 0 to
  // 11 and then FSR into slot 13, skipping slot 12 that the entry already filled; index 27 jumps
  // to the routine.
  std::vector<std::string> stacku = from(c.library, "$$INTER", 28);
  ASSERT_EQ(stacku.size(), 28u);
  EXPECT_EQ(stacku[1], "$$STACKU  movf      ARG0,w");
  EXPECT_EQ(stacku[2], I("movwf", "40+0"));
  EXPECT_EQ(stacku[21], I("movf", "ARG5,w"));
  EXPECT_EQ(stacku[22], I("movwf", "40+10"));
  EXPECT_EQ(stacku[24], I("movwf", "40+11"));
  EXPECT_EQ(stacku[25], I("movf", "FSR,w"));
  EXPECT_EQ(stacku[26], I("movwf", "40+13"));
  EXPECT_EQ(stacku[27], I("goto", "ISR"));
  // LH: INTEDG set, as every reset leaves the option register (FFh), so it is not written again
  EXPECT_FALSE(contains(c.src, I("movlw", "191")));
  EXPECT_FALSE(contains(c.src, I("movwf", "1")));
  // interrupts stay on in the main program: the registers are saved instead
  EXPECT_FALSE(contains(c.code, I("bcf", "GIE")));
  // INTEND reads the area back: slot 0 into 68 (ARG0, 44h), slot 11 into 60 (ERR_, 3Ch), slot 12
  // into PCLATH (10) and slot 13 into FSR (4), ending with retfie at index 34.
  std::vector<std::string> exit = from(c.code, "ISR", 35);
  ASSERT_EQ(exit.size(), 35u);
  // the emitter writes the registers as the 16F84's addresses: ARG0 44h, ERR_ 3Ch
  EXPECT_EQ(exit[2], I("movf", "40+0,w"));
  EXPECT_EQ(exit[3], I("movwf", "68"));
  EXPECT_EQ(exit[24], I("movf", "40+11,w"));
  EXPECT_EQ(exit[25], I("movwf", "60"));
  EXPECT_EQ(exit[26], I("movf", "40+12,w"));
  EXPECT_EQ(exit[27], I("movwf", "10"));
  EXPECT_EQ(exit[28], I("movf", "40+13,w"));
  EXPECT_EQ(exit[29], I("movwf", "4"));
  EXPECT_EQ(exit[34], I("retfie"));
}

// The entry stores PCLATH at base + 12: $20 = 32 gives 32+12, $21 = 33 gives 33+12, and DEFINE
// STACK = 40 gives 40+12; in each form the main program is not guarded with bcf GIE.
TEST(Interrupts, SaveAreaFromAVariableOrDefineStack) {
  struct Case {
    std::vector<std::string> lines;
    const char* entryStore;
  };
  const Case cases[] = {
      {{"DEFINE SV = $20", "INTERRUPT ISR, LH, STACK = SV"}, "32+12"},
      {{"DEFINE S_V = $21", "INTERRUPT ISR, LH, S_V"}, "33+12"},
      {{"DEFINE STACK = 40", "INTERRUPT ISR, LH"}, "40+12"},
  };
  for (const Case& k : cases) {
    std::vector<std::string> lines = k.lines;
    lines.insert(lines.begin(), "DEFINE XX = AUTO");
    // The main program and routine around the case lines are the same as in program().
    lines.insert(lines.end(), {"LET XX = 1", "GOTO DONE"});
    lines.insert(lines.end(), kRoutine.begin(), kRoutine.end());
    lines.push_back("DONE:");
    Compiled c = compile("16F877A", lines);
    ASSERT_EQ(c.error, 0) << k.lines.back();
    EXPECT_TRUE(contains(c.src, I("movwf", k.entryStore))) << k.lines.back();
    EXPECT_FALSE(contains(c.code, I("bcf", "GIE"))) << k.lines.back();
  }
}

// INTEND writes its exit only after INTPROC, so a routine without INTPROC gets no retfie.
TEST(Interrupts, IntendWithoutIntprocWritesNothing) {
  Compiled c = compile("16F84", {"DEFINE XX = AUTO", "INTERRUPT ISR, LH", "ISR: INC XX", "INTEND"});
  ASSERT_EQ(c.error, 0);
  EXPECT_FALSE(contains(c.code, I("retfie")));
}

TEST(Interrupts, ClockEntersTheRoutineThroughInter) {
  Compiled c = compile("16F84", program("INTERRUPT ISR, LH", {"DEFINE TT = AUTO AS WORD", "CLOCK TT"}));
  ASSERT_EQ(c.error, 0);
  // With CLOCK the entry jumps to $$CLK_U, which reaches $$CLK; the clock's $_CLKY then goes
  // through $$INTER into the routine.
  EXPECT_EQ(from(c.src, I("clrf", "PCLATH"), 4),
            (std::vector<std::string>{I("clrf", "PCLATH"), I("movf", "ERR_,w"), I("movwf", "13"),
                                      I("goto", "$$CLK_U")}));
  EXPECT_EQ(from(c.library, "$$CLK_U   goto      $$CLK", 2),
            (std::vector<std::string>{"$$CLK_U   goto      $$CLK", "$$INTER   goto      ISR"}));
  EXPECT_EQ(from(c.code, "$_CLKY", 2), (std::vector<std::string>{"$_CLKY", I("goto", "$$INTER")}));
}

// A save area belongs to the interrupt routine: the clock alone restores FSR and PCLATH from
// PUPOPF and PUPOPP, so its entry must fill them even when DEFINE STACK was given.
TEST(Interrupts, ClockAloneKeepsTheFullEntryWithDefineStack) {
  Compiled c = compile("16F84", {"DEFINE STACK = 40", "DEFINE TT = AUTO AS WORD", "CLOCK TT"});
  ASSERT_EQ(c.error, 0);
  EXPECT_TRUE(contains(c.src, I("movwf", "PUPOPF")));
  EXPECT_FALSE(contains(c.src, I("movwf", "40+12")));
  EXPECT_FALSE(contains(c.library, "$$STACKU"));
}

struct ErrorCase {
  const char* device;
  std::vector<std::string> lines;
  int error;
};

TEST(Interrupts, Errors) {
  // The cases show the limits: STACK = 31 and 128 are refused while $20 = 32 is taken, an address
  // outside bank 0 is refused on the 16F877A, a second INTERRUPT or an INTPROC without or before
  // INTERRUPT gives 37, and the 12F509 gives 24.
  const ErrorCase cases[] = {
      {"16F84", {"INTERRUPT ISR"}, 14},
      {"12F509", {"INTERRUPT ISR, LH"}, 24},
      {"16F84", {"INTERRUPT ISR, UP"}, 17},
      {"16F84", {"INTERRUPT 12, LH"}, 17},
      {"16F84", {"INTERRUPT ISR, LH, FAST"}, 17},
      {"16F84", {"INTERRUPT ISR, LH, GIED, 1"}, 14},
      {"16F84", {"INTERRUPT ISR, LH, STACK 40"}, 14},
      {"16F84", {"INTERRUPT ISR, LH, STACK = 31"}, 37},
      {"16F84", {"INTERRUPT ISR, LH, STACK = 128"}, 37},
      {"16F84", {"INTERRUPT ISR, LH, STACK = $20"}, 0},
      {"16F84", {"DEFINE WW = AUTO AS WORD", "INTERRUPT ISR, LH, STACK = WW"}, 16},
      {"16F84", {"DEFINE ARITH32 = AUTO", "DEFINE DD = AUTO AS DWORD", "INTERRUPT ISR, LH, STACK = DD"}, 12},
      {"16F877A", {"DEFINE SV = $A0", "INTERRUPT ISR, LH, STACK = SV"}, 37},  // not in bank 0
      {"16F84", {"INTERRUPT ISR, LH, STACK = NOWHERE"}, 20},
      {"16F84", {"INTERRUPT ISR, LH", "INTERRUPT ISR, HL"}, 37},
      {"16F84", {"INTPROC"}, 37},
      {"16F84", {"INTPROC", "INTERRUPT ISR, LH"}, 37},
      {"16F84", {"INTERRUPT ISR, LH", "ISR: INTPROC", "INTPROC"}, 37},
      {"16F84", {"INTERRUPT ISR, LH, GIED"}, 0},
  };
  for (const ErrorCase& k : cases) {
    std::vector<std::string> lines = k.lines;
    // The label ISR is appended after every case so the name given to INTERRUPT is defined.
    lines.push_back("ISR:");
    EXPECT_EQ(compile(k.device, lines).error, k.error) << k.lines.back() << " on " << k.device;
  }
}

}  // namespace
}  // namespace ky::compiler
