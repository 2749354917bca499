// Timing constants from the crystal, the code of WAIT, DELAY, SLEEP, DOZE and the clocks, the
// routine texts of the family and the errors and warnings.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "compiler/runtime/library.h"
#include "compiler/statements/timing/timing.h"
#include "test_util.h"

namespace ky::compiler {
namespace {

using test::Expected;
using test::RunStatement;
using test::StatementState;

// Each pass clears the carry (status bit 0) and rotates the 16-bit ERG left through it, doubling
// ERG. n passes multiply it by 2^n, and shifts(2) gives six lines.
std::vector<std::string> shifts(int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.insert(out.end(), {"bcf status,0", "rlf ERG", "rlf ERG+1"});
  return out;
}

// a is taken by value, so the caller's vector is untouched and the joined copy is returned.
std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// One WAIT or DELAY case: shiftPairs is the number of doublings expected, inner is the literal
// that goes to ARG1, warning is the expected PendingWarning number, and load is the code that
// moves the count into ERG.
struct WaitCase {
  const char* name;
  const char* xtal;
  const char* keyword;
  const char* operands;
  int shiftPairs;
  const char* inner;
  int warning;
  std::vector<std::string> load;
};

class WaitCode : public ::testing::TestWithParam<WaitCase> {};

// XTAL runs first because both the inner count and the number of doublings depend on the crystal.
// The expected output is the load, then the doublings, then ARG1 loaded with inner, then the call.
TEST_P(WaitCode, InnerCountShiftsAndWarning) {
  const WaitCase& c = GetParam();
  CompilerState s = StatementState("16F84");
  RunStatement(s, "XTAL", c.xtal);
  RunStatement(s, c.keyword, c.operands);
  ASSERT_EQ(s.ErrorCode, 0);
  EXPECT_EQ(s.PendingWarning, c.warning);
  auto want = concat(concat(c.load, shifts(c.shiftPairs)),
                     {std::string("movlw ") + c.inner, "movwf ARG1", "call $$WAIT"});
  EXPECT_EQ(s.Out.lines(), Expected(want));
  // Any WAIT or DELAY must also mark the wait routine as needed in the runtime.
  EXPECT_TRUE(s.Runtime.has(Routine::Wait));
}

// 500 is 01F4h, so the low byte is 244 and the high byte is 1.
const std::vector<std::string> kLoad500 = {"movlw 244", "movwf ERG", "movlw 1", "movwf ERG+1"};

// clang-format off
const WaitCase kWaitCases[] = {
    {"Wait4MHz", "4", "WAIT", "500", 0, "165", 0, kLoad500},
    // 825 -> 412 (412.5 to even) -> 206: two halvings, ERG times four
    {"Wait1000At20MHz", "20", "WAIT", "1000", 2, "206", 18,
     {"movlw 232", "movwf ERG", "movlw 3", "movwf ERG+1"}},
    {"DelayAt4MHz", "4", "DELAY", "500", 0, "16", 0, kLoad500},
    // 800 -> 400 -> 200, then tenths: 20
    {"DelayAt20MHz", "20", "DELAY", "500", 2, "20", 18, kLoad500},
    // 3.579 MHz: 147.63... -> 148
    {"WaitFractionalCrystal", "3.579", "WAIT", "500", 0, "148", 0, kLoad500},
    // 32 kHz: 1.28 -> 1, tenths 0: clamped to 1
    {"DelayClampedAt32kHz", "0.032", "DELAY", "500", 0, "1", 38, kLoad500},
    {"WaitByteVariable", "4", "WAIT", "B0~20", 0, "165", 0, {"movf 20,W", "movwf ERG", "clrf ERG+1"}},
    {"WaitWordVariable", "4", "WAIT", "W1~40", 0, "165", 0,
     {"bsf status,5", "movf 40,W", "bcf status,5", "movwf ERG", "bsf status,5", "movf 40+1,W",
      "bcf status,5", "movwf ERG+1"}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Statements, WaitCode, ::testing::ValuesIn(kWaitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Two halvings at 20 MHz make ERG four times the count: 16383 still fits, 16384 would wrap.
TEST(WaitCode, ConstantMustFitAfterTheShifts) {
  struct Case {
    const char* xtal;
    const char* count;
    int error;
  };
  // At 20 MHz the two doublings turn 16383 into 65532, which still fits in 16 bits, while 16384
  // becomes 65536 and fails with 16. At 4 MHz there is no doubling, so the limit is 16 bits
  // itself.
  for (const Case& c :
       {Case{"20", "16383", 0}, Case{"20", "16384", 16}, Case{"4", "65535", 0}, Case{"4", "65536", 16}}) {
    CompilerState s = StatementState("16F84");
    RunStatement(s, "XTAL", c.xtal);
    RunStatement(s, "WAIT", c.count);
    EXPECT_EQ(s.ErrorCode, c.error) << c.count << " at " << c.xtal;
  }
}

// XTAL, CLK1XTAL and CALVAL only store settings and emit no lines, and a rejected value leaves the
// stored crystal unchanged.
TEST(TimingSettings, XtalClk1XtalAndCalval) {
  CompilerState s = StatementState("16F84");
  RunStatement(s, "XTAL", "3.579");
  EXPECT_DOUBLE_EQ(s.Runtime.XtalMHz, 3.579);
  RunStatement(s, "CLK1XTAL", "32768");
  EXPECT_DOUBLE_EQ(Timing(s).clk1XtalHz, 32768);
  RunStatement(s, "CALVAL", "52");
  EXPECT_EQ(s.CalibrationValue, 52);
  EXPECT_TRUE(s.Out.lines().empty());
  // ErrorCode is reset before each bad value so that each expectation sees only that call's error;
  // the empty operand is rejected with the same 34.
  for (const char* bad : {"FAST", "1.2.3", ""}) {
    s.ErrorCode = 0;
    RunStatement(s, "XTAL", bad);
    EXPECT_EQ(s.ErrorCode, 34) << bad;
  }
  s.ErrorCode = 0;
  RunStatement(s, "CALVAL", "1.5");
  EXPECT_EQ(s.ErrorCode, 34);
  EXPECT_DOUBLE_EQ(s.Runtime.XtalMHz, 3.579);
}

TEST(SleepCode, ByteCountAndResumeAddress) {
  CompilerState s = StatementState("16F84");
  s.WatchdogOn = true;
  RunStatement(s, "SLEEP", "B0~20");
  ASSERT_EQ(s.ErrorCode, 0);
  // The byte count goes to ARG1 with ARG1+1 set to 1, and the resume label's address is split into
  // ERG and ERG+1. Register 1 is written with 255, with status bit 5 set around the write, both
  // before sleep and after the count runs out.
  EXPECT_EQ(s.Out.lines(), Expected({"movf 20,W",
                                     "movwf ARG1",
                                     "movlw 1",
                                     "movwf ARG1+1",
                                     "movlw $_SLEEP1 & 255",
                                     "movwf ERG",
                                     "movlw $_SLEEP1 >> 8",
                                     "movwf ERG+1",
                                     "@$_SLEEP0",
                                     "movlw 255",
                                     "bsf status,5",
                                     "movwf 1",
                                     "bcf status,5",
                                     "sleep",
                                     "@$_SLEEP1",
                                     "decfsz ARG1",
                                     "goto $_SLEEP0",
                                     "decfsz ARG1+1",
                                     "goto $_SLEEP0",
                                     "movlw 255",
                                     "bsf status,5",
                                     "movwf 1",
                                     "bcf status,5"}));
  // the next SLEEP takes fresh labels
  RunStatement(s, "SLEEP", "1");
  // Each SLEEP takes two labels: the first used $_SLEEP0 and $_SLEEP1, so the second must produce
  // $_SLEEP3.
  EXPECT_NE(std::find(s.Out.lines().begin(), s.Out.lines().end(), "$_SLEEP3"), s.Out.lines().end());
}

// ARG1 and ARG1+1 run as two decfsz counters: low + 256 * (high count - 1), or 256 * high when
// the low byte is 0.
TEST(SleepCode, ConstantCountsRunExactlyThatOften) {
  struct Case {
    const char* count;
    const char* low;
    const char* high;
  };
  // Worked case: 300 is 44 + 256, giving low 44 and high 2, and 44 + 256 * (2 - 1) = 300. 512 has
  // a low byte of 0, so high 2 gives 256 * 2 = 512.
  for (const Case& c :
       {Case{"5", "5", "1"}, Case{"256", "0", "1"}, Case{"300", "44", "2"}, Case{"512", "0", "2"}}) {
    CompilerState s = StatementState("16F84");
    s.WatchdogOn = true;
    RunStatement(s, "SLEEP", c.count);
    ASSERT_EQ(s.ErrorCode, 0);
    // Only the first four lines, the two counter loads, are compared.
    std::vector<std::string> head(s.Out.lines().begin(), s.Out.lines().begin() + 4);
    EXPECT_EQ(head, Expected({std::string("movlw ") + c.low, "movwf ARG1", std::string("movlw ") + c.high,
                              "movwf ARG1+1"}))
        << c.count;
  }
}

// On the 12F508 the directions are saved through $$STRIS before sleep and reloaded through $$LTRIS
// after it. The DOZE argument is masked to three bits and or-ed with 200 before the option
// instruction, and option is set back to 255 at the end.
TEST(SleepCode, TwelveBitSavesAndReloadsDirections) {
  CompilerState s = StatementState("12F508");
  s.WatchdogOn = true;
  RunStatement(s, "DOZE", "3");
  ASSERT_EQ(s.ErrorCode, 0);
  EXPECT_EQ(s.Out.lines(),
            Expected({"call $$STRIS", "@$_SLEEP0", "movlw 3", "andlw 7", "iorlw 200", "option",
                      "movlw $_SLEEP1 & 255", "movwf ERG", "movlw $_SLEEP1 >> 8", "movwf ERG+1", "sleep",
                      "@$_SLEEP1", "call $$LTRIS", "movlw 255", "option"}));
  EXPECT_TRUE(s.Runtime.has(Routine::SaveTris));
}

// 18-series parts have no OPTION register: the write that sets the watchdog prescaler elsewhere
// would land on RAM 01h there, a byte PEEK and POKE can reach.
TEST(SleepCode, EighteenSeriesWritesNoOptionRegister) {
  for (const char* keyword : {"SLEEP", "DOZE"}) {
    CompilerState s = StatementState("18F452");
    s.WatchdogOn = true;
    RunStatement(s, keyword, "1");
    ASSERT_EQ(s.ErrorCode, 0) << keyword;
    int sleeps = 0;
    for (const std::string& line : s.Out.lines()) {
      std::istringstream fields(line);
      std::string mnemonic, operand;
      fields >> mnemonic >> operand;
      sleeps += mnemonic == "sleep";
      // Each line is split into its mnemonic and first operand. A movwf whose operand starts with
      // "1," writes address 01h and must not appear, while exactly one sleep must.
      EXPECT_FALSE(mnemonic == "movwf" && operand.starts_with("1,")) << keyword << ": " << line;
    }
    EXPECT_EQ(sleeps, 1) << keyword;
  }
}

// With the watchdog off, both statements fail with error 28 and emit nothing.
TEST(SleepCode, WatchdogRequired) {
  for (const char* keyword : {"SLEEP", "DOZE"}) {
    CompilerState s = StatementState("16F84");
    s.WatchdogOn = false;
    RunStatement(s, keyword, "1");
    EXPECT_EQ(s.ErrorCode, 28) << keyword;
    EXPECT_TRUE(s.Out.lines().empty());
  }
}

// Copies count lines starting at index first; callers check the output size before slicing.
std::vector<std::string> linesFrom(const std::vector<std::string>& lines, size_t first, size_t count) {
  return {lines.begin() + static_cast<long>(first), lines.begin() + static_cast<long>(first + count)};
}

TEST(ClockCode, SecondsAt4MHz) {
  CompilerState s = StatementState("16F84");
  RunStatement(s, "CLOCK", "W0~40");
  ASSERT_EQ(s.ErrorCode, 0);
  const auto& out = s.Out.lines();
  ASSERT_GT(out.size(), 20u);
  // prescaler 256: 3906.25 counts per second, reload 39, 100 interrupts a second
  EXPECT_EQ(out[0], "; time solution in TIMER is 1/100s, error 0.16%");
  // 217 is 256 - 39, the reload named in the comment above.
  EXPECT_EQ(linesFrom(out, 1, 7), Expected({"movlw 217", "movwf rtcc", "movlw 215", "bsf status,5", "movwf 1",
                                            "bcf status,5", "clrf TIMERX"}));
  EXPECT_EQ(s.Config.OptionValue, 0xD0);
  // The ten lines after the $$CLK label test T0IF, count interrupts in TIMERX up to 100, then
  // clear TIMERX and increment the 16-bit variable at 40, carrying into 40+1.
  auto isr = std::find(out.begin(), out.end(), "$$CLK");
  ASSERT_NE(isr, out.end());
  EXPECT_EQ(std::vector<std::string>(isr + 1, isr + 11),
            Expected({"jnb T0IF,$_CLKY", "bcf T0IF", "incf TIMERX", "movlw 100", "subwf TIMERX,w",
                      "jnz $_CLKX", "clrf TIMERX", "incf 40", "jnz $_CLKX", "incf 40+1"}));
  // The interrupt routine ends with retfie followed by the $_CLKZ label.
  EXPECT_EQ(out.back(), "$_CLKZ");
  EXPECT_EQ(out[out.size() - 2], InstructionLine("retfie", ""));
  EXPECT_TRUE(s.Runtime.has(Routine::Clock));
}

TEST(ClockCode, SlowCrystalCountsIn128ths) {
  CompilerState s = StatementState("16F84");
  RunStatement(s, "XTAL", "0.032");
  RunStatement(s, "CLOCK0", "W0~40");
  ASSERT_EQ(s.ErrorCode, 0);
  // prescaler 16: 500 counts per second, reload 4, 125 interrupts instead of 128
  EXPECT_EQ(s.Out.lines()[0], "; time solution in TIMER is 1/128s, error -2.34%");
  // 252 is 256 - 4, the reload of 4 from the comment above.
  EXPECT_EQ(s.Out.lines()[1], InstructionLine("movlw", "252"));
}

TEST(ClockCode, PeriodInMilliseconds) {
  CompilerState s = StatementState("16F84");
  RunStatement(s, "XTAL", "4");
  RunStatement(s, "CLOCK", "W0~40,10");
  ASSERT_EQ(s.ErrorCode, 0);
  // 10000 cycles / 32 = 312.5 -> 312 -> 156 counts, two interrupts per tick
  EXPECT_EQ(s.Out.lines()[1], InstructionLine("movlw", "100"));
  auto& out = s.Out.lines();
  // Only the presence of the interrupts-per-tick count of 2 is checked, not its position.
  EXPECT_NE(std::find(out.begin(), out.end(), InstructionLine("movlw", "2")), out.end());
}

TEST(ClockCode, Timer1Seconds) {
  CompilerState s = StatementState("16F628A");
  s.Device.Tmr1L = 14;
  s.Device.Tmr1H = 15;
  RunStatement(s, "CLOCK1", "W0~40");
  // 65536 - 2500 = 63036 = F63Ch, so F6h (246) goes to TMR1H and 3Ch (60) to TMR1L before T1CON is
  // written.
  ASSERT_EQ(s.ErrorCode, 0);
  // 1 MHz instruction rate / 4 / 100 = 2500 counts: reload 63036 = F63Ch
  EXPECT_EQ(linesFrom(s.Out.lines(), 1, 9),
            Expected({"clrf TIMERX", "clrf 40", "clrf 40+1", "movlw 246", "movwf TMR1H", "movlw 60",
                      "movwf TMR1L", "movlw 33", "movwf T1CON"}));
}

// One failing clock statement: device, keyword, operands, crystal and expected error number.
struct ClockError {
  const char* device;
  const char* keyword;
  const char* operands;
  const char* xtal;
  int error;
};

TEST(ClockCode, Errors) {
  const ClockError cases[] = {
      {"12F508", "CLOCK", "W0~40", "4", 25},   {"16F84", "CLOCK", "B0~40", "4", 24},
      {"16F84", "CLOCK", "", "4", 14},         {"16F84", "CLOCK", "W0~40,B0~20", "4", 17},
      {"16F84", "CLOCK", "W0~40,10", "1", 34}, {"16F84", "CLOCK", "W0~40,60000", "20", 34},
      {"16F84", "CLOCK1", "W0~40", "4", 56},   {"16F877", "CLOCK1", "W0~40,2010", "4", 34},
  };
  for (const ClockError& c : cases) {
    CompilerState s = StatementState(c.device);
    // Only the 16F877 case is given a Timer1 address; the 16F84 CLOCK1 case runs without one.
    if (std::string(c.device) == "16F877") s.Device.Tmr1L = 14;
    RunStatement(s, "XTAL", c.xtal);
    RunStatement(s, c.keyword, c.operands);
    EXPECT_EQ(s.ErrorCode, c.error) << c.keyword << " " << c.operands << " at " << c.xtal;
  }
}

// In pass 1 a second clock statement, even of another kind, fails with error 37.
TEST(ClockCode, OnlyOneClockPerProgram) {
  CompilerState s = StatementState("16F84");
  s.Pass = 1;
  RunStatement(s, "CLOCK", "W0~40");
  ASSERT_EQ(s.ErrorCode, 0);
  RunStatement(s, "CLOCK1", "W0~42");
  EXPECT_EQ(s.ErrorCode, 37);
  s.ErrorCode = 0;
  s.Pass = 2;  // the request stays from pass 1; the one clock is written again
  RunStatement(s, "CLOCK", "W0~40");
  EXPECT_EQ(s.ErrorCode, 0);
}

// DATE and TIME write the stamp texts held in the state as comment lines, not as code.
TEST(DateAndTime, WriteTheCompilationStamp) {
  CompilerState s = StatementState("16F84");
  s.DateText = "13.12.2026";
  s.TimeText = "01:02:03";
  RunStatement(s, "DATE", "");
  RunStatement(s, "TIME", "");
  EXPECT_EQ(s.Out.lines(), (std::vector<std::string>{";         13.12.2026", ";         01:02:03"}));
}

// --- routine texts ---

std::vector<std::string> routineText(CompilerState& s, Routine r) {
  // Writes the registered routine's text into the state's output and returns all of that output. A
  // missing record fails the expectation and returns only the lines already there.
  const RoutineRecord* record = FindRoutine(r);
  EXPECT_NE(record, nullptr);
  if (record) record->write(s);
  return s.Out.lines();
}

// With the watchdog on, the wait routine contains clrwdt. With NoLibClrwdt it has the same number
// of lines without clrwdt, and on the 12-bit part its label is $$WAIT_.
TEST(TimingRoutines, WaitFollowsTheWatchdogRule) {
  CompilerState s = StatementState("16F84");
  s.WatchdogOn = true;
  auto text = routineText(s, Routine::Wait);
  EXPECT_EQ(text.front().substr(0, 10), "$$WAIT    ");
  EXPECT_NE(std::find(text.begin(), text.end(), InstructionLine("clrwdt", "")), text.end());

  CompilerState quiet = StatementState("16F84");
  quiet.WatchdogOn = true;
  quiet.NoLibClrwdt = true;
  auto without = routineText(quiet, Routine::Wait);
  EXPECT_EQ(std::find(without.begin(), without.end(), InstructionLine("clrwdt", "")), without.end());
  EXPECT_EQ(without.size(), text.size());  // nop in its place keeps the timing

  CompilerState twelve = StatementState("12F508");
  EXPECT_EQ(routineText(twelve, Routine::Wait).front().substr(0, 10), "$$WAIT_   ");
}

// The bit mask routine opens with its label and movwf ARG1. On a 12F508 with three ports, $$STRIS
// is a bare retlw, and $$LTRIS moves each port's shadow into W and issues tris 5, 6 and 7 in port
// order.
TEST(PinRoutines, MaskAndShadowRoutines) {
  CompilerState s = StatementState("16F84");
  auto mask = routineText(s, Routine::BitMask);
  EXPECT_EQ(mask.front(), "$$D2BN    movwf     ARG1");

  CompilerState twelve = StatementState("12F508");
  twelve.Device.Ports = {"RA6", "RB8", "RC8", "", ""};
  EXPECT_EQ(routineText(twelve, Routine::SaveTris),
            (std::vector<std::string>{"$$STRIS   retlw     0", "$$LTRIS   movf      RATRIS_,w",
                                      InstructionLine("tris", "5"), InstructionLine("movf", "RBTRIS_,w"),
                                      InstructionLine("tris", "6"), InstructionLine("movf", "RCTRIS_,w"),
                                      InstructionLine("tris", "7"), InstructionLine("retlw", "0")}));
}

}  // namespace
}  // namespace ky::compiler
