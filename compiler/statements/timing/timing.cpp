// XTAL, CLK1XTAL, CALVAL, WAIT, DELAY, SLEEP, DOZE, CLOCK, CLOCK0, CLOCK1, DATE and TIME.
// Every loop count is computed here from the crystal, so a program keeps its timing when only
// the XTAL line changes.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>

#include "common/timing.h"
#include "compiler/core/emit.h"
#include "compiler/core/family.h"
#include "compiler/core/frame.h"
#include "compiler/core/generators.h"
#include "compiler/core/messages.h"
#include "compiler/core/target.h"
#include "compiler/core/tokens.h"
#include "compiler/runtime/library.h"
#include "compiler/statements/expressions.h"
#include "compiler/statements/interrupts/interrupts.h"
#include "compiler/statements/pins/pins.h"
#include "compiler/statements/timing/timing.h"

namespace ky::compiler {

namespace {

constexpr int kOptionWdtPrescale = 0x0F;  // prescaler to the watchdog, 1:128
constexpr int kMaxInnerCount = 255;

std::string fixed2(double x) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", x);
  return buf;
}

// "4", "3.579" or "32768": digits with at most one point.
bool readFrequency(const std::string& text, double& value) {
  if (text.empty() || text[0] == '.') return false;
  int points = 0;
  for (char c : text) {
    if (c == '.') ++points;
    else if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  if (points > 1 || text.size() > 15) return false;
  value = std::stod(text);
  return true;
}

// OPTION lives in bank 1 on 14-bit cores; 12-bit cores load it with the option instruction.
// 18-series parts have none: their watchdog period is a configuration setting and Timer0 has
// T0CON, so a write at 01h would only change RAM.
void writeOptionFromW(CompilerState& s) {
  const Target& target = TargetOf(s);
  if (!target.hasOptionRegister()) return;
  if (target.optionByInstruction()) {
    EmitInstruction(s, "option");
    return;
  }
  const int option = target.optionRegisterAddress();
  SelectBank(s, option);
  EmitInstruction(s, "movwf", std::to_string(option & 0x7F));
  DeselectBank(s, option);
}

void writeOption(CompilerState& s, int value) {
  if (!TargetOf(s).hasOptionRegister()) return;
  EmitInstruction(s, "movlw", std::to_string(value & 0xFF));
  writeOptionFromW(s);
}

// Timer0's set-up: OPTION on the other cores; on 18-series parts T0CON, Timer0 on in 8-bit mode,
// whose low six bits (clock source, edge, prescaler assignment and rate) are OPTION's.
void writeTimer0Setup(CompilerState& s, int option) {
  if (TargetOf(s).hasOptionRegister()) return writeOption(s, option);
  constexpr int kTimer0OnEightBit = 0xC0;
  EmitInstruction(s, "movlw", std::to_string(kTimer0OnEightBit | (option & 0x3F)));
  EmitInstruction(s, "movwf", "T0CON");
}

// Pseudo-instructions (jz, jnb ...) are two words; the emitter counts one.
void emitJump(CompilerState& s, const std::string& mnemonic, const std::string& operand,
              const std::string& extra = {}) {
  EmitInstruction(s, mnemonic, operand, extra);
  AddProgramWords(s, 1);
}

// --- WAIT and DELAY -------------------------------------------------------------------------

// ERG/ERG+1 = the count: a constant in its two bytes, a byte with a cleared high byte.
bool loadWaitCount(CompilerState& s, const PinOperand& count) {
  switch (count.kind) {
    case PinOperand::Number:
      EmitInstruction(s, "movlw", std::to_string(count.value & 0xFF));
      EmitInstruction(s, "movwf", "ERG");
      EmitInstruction(s, "movlw", std::to_string(count.value >> 8));
      EmitInstruction(s, "movwf", "ERG+1");
      return true;
    case PinOperand::Byte:
    case PinOperand::Register:
      EmitInstruction(s, "movf", count.text, "W");
      EmitInstruction(s, "movwf", "ERG");
      EmitInstruction(s, "clrf", "ERG+1");
      return true;
    case PinOperand::Word:
      EmitInstruction(s, "movf", count.text, "W");
      EmitInstruction(s, "movwf", "ERG");
      EmitInstruction(s, "movf", ByteOf(count.text, 1), "W");
      EmitInstruction(s, "movwf", "ERG+1");
      return true;
    default: s.ErrorCode = msg::SyntaxError; return false;
  }
}

// WAIT 1000 at 20 MHz: two left shifts make ERG 4000 passes of about 0.25 ms.
void generateWait(CompilerState& s, const std::string& operands, bool tenths) {
  TakeStatementTokens(s, s.Keyword, operands);
  if (s.ErrorCode) return;
  if (s.TokenCount < 1) return void(s.ErrorCode = msg::WrongOperandCount);
  timing::WaitCounts counts =
      timing::waitCounts(s.Runtime.XtalMHz, TargetOf(s).countingChangesCarry(), tenths);
  int doublings = counts.doublings;
  long inner = counts.inner;
  if (doublings > 0) s.PendingWarning = msg::TimingOutOfRange;
  PinOperand count = ClassifyPinOperand(s.Tokens[1]);
  // the shifts double ERG at run time: a constant must still fit in 16 bits afterwards
  if (count.kind == PinOperand::Number && (count.value << doublings) > 0xFFFF)
    return void(s.ErrorCode = msg::ConstantOutOfRange);
  if (!loadWaitCount(s, count)) return;
  if (inner <= 0 || inner > kMaxInnerCount) {
    s.PendingWarning = msg::DelayConstantRange;
    inner = inner > 0 ? kMaxInnerCount : 1;
  }
  for (int i = 0; i < doublings; ++i) {
    EmitInstruction(s, "bcf", "status", "0");
    EmitInstruction(s, "rlf", "ERG");
    EmitInstruction(s, "rlf", "ERG+1");
  }
  EmitInstruction(s, "movlw", std::to_string(inner));
  EmitInstruction(s, "movwf", "ARG1");
  EmitInstruction(s, "call", RoutineEntry(Routine::Wait));
  RequestRoutine(s, Routine::Wait);
}

// --- SLEEP and DOZE -------------------------------------------------------------------------

struct SleepLabels {
  std::string loop, resume;
};

// Takes $_SLEEPn and $_SLEEPn+1 and, on 12-bit cores, saves the directions first.
SleepLabels beginSleep(CompilerState& s) {
  int n = Timing(s).sleepLabelCount;
  Timing(s).sleepLabelCount += 2;
  if (TargetOf(s).wakesThroughReset()) {
    EmitInstruction(s, "call", RoutineEntry(Routine::SaveTris));
    RequestRoutine(s, Routine::SaveTris);
  }
  return {"$_SLEEP" + std::to_string(n), "$_SLEEP" + std::to_string(n + 1)};
}

// Where a 12-bit core that restarts on waking goes on: the frame's wake-up code jumps to ERG.
void storeResumeAddress(CompilerState& s, const std::string& label) {
  EmitInstruction(s, "movlw", label + " & 255");
  EmitInstruction(s, "movwf", "ERG");
  EmitInstruction(s, "movlw", label + " >> 8");
  EmitInstruction(s, "movwf", "ERG+1");
}

void sleepAndResume(CompilerState& s, const SleepLabels& labels) {
  EmitInstruction(s, "sleep");
  EmitLabel(s, labels.resume);
  if (TargetOf(s).wakesThroughReset()) EmitInstruction(s, "call", "$$LTRIS");
}

// ARG1 (low) and ARG1+1 (high) as two decfsz counters: N = low + 256 * (ARG1+1 - 1) when the
// low byte is not 0, and 256 * (ARG1+1) when it is, so the high count is only raised for a
// non-zero low byte (SLEEP 256 sleeps 256 periods, not 512). A byte of 0 counts 256.
bool loadSleepCount(CompilerState& s, const PinOperand& count) {
  switch (count.kind) {
    case PinOperand::Number: {
      if (count.value > 0xFFFF) return (s.ErrorCode = msg::ConstantOutOfRange), false;
      long low = count.value & 0xFF, high = count.value >> 8;
      EmitInstruction(s, "movlw", std::to_string(low));
      EmitInstruction(s, "movwf", "ARG1");
      EmitInstruction(s, "movlw", std::to_string((low == 0 && high > 0) ? high : high + 1));
      EmitInstruction(s, "movwf", "ARG1+1");
      return true;
    }
    case PinOperand::Byte:
    case PinOperand::Register:
      EmitInstruction(s, "movf", count.text, "W");
      EmitInstruction(s, "movwf", "ARG1");
      EmitInstruction(s, "movlw", "1");
      EmitInstruction(s, "movwf", "ARG1+1");
      return true;
    case PinOperand::Word:
      EmitInstruction(s, "movf", count.text, "W");
      EmitInstruction(s, "movwf", "ARG1");
      EmitInstruction(s, "movf", ByteOf(count.text, 1), "W");
      EmitInstruction(s, "movwf", "ARG1+1");
      EmitInstruction(s, "movf", "ARG1");
      EmitInstruction(s, "btfss", "status", "2");
      EmitInstruction(s, "incf", "ARG1+1");
      return true;
    default: s.ErrorCode = msg::SyntaxError; return false;
  }
}

// --- CLOCK, CLOCK0, CLOCK1 ------------------------------------------------------------------

// The comment the clock leaves in the program: "; time solution in TIMER is 1/100s, error 0.16%".
std::string clockComment(const timing::Timer0Clock& t, long periodMs) {
  std::string unit = periodMs                 ? std::to_string(periodMs) + "ms"
                     : t.ratePerSecond == 128 ? "1/128s"
                                              : "1/100s";
  return "; time solution in TIMER is " + unit + ", error " + fixed2(t.errorPercent) + "%";
}

// CLOCK var [, period]: the word variable and the optional period in ms (0 when absent).
bool readClockOperands(CompilerState& s, const std::string& operands, PinOperand& var, long& periodMs) {
  TakeStatementTokens(s, s.Keyword, operands);
  if (s.ErrorCode) return false;
  if (s.TokenCount < 1) return (s.ErrorCode = msg::WrongOperandCount), false;
  var = ClassifyPinOperand(s.Tokens[1]);
  if (var.kind != PinOperand::Word) return (s.ErrorCode = msg::NotPossibleHere), false;
  periodMs = 0;
  if (s.TokenCount >= 2) {
    PinOperand period = ClassifyPinOperand(s.Tokens[2]);
    if (period.kind != PinOperand::Number || period.value == 0)
      return (s.ErrorCode = msg::SyntaxError), false;
    periodMs = period.value;
  }
  return true;
}

// var counts up every `perTick` interrupts; the counter TIMERX runs between them.
void countTicks(CompilerState& s, const PinOperand& var, long perTick) {
  EmitInstruction(s, "incf", "TIMERX");
  EmitInstruction(s, "movlw", std::to_string(perTick & 0xFF));
  EmitInstruction(s, "subwf", "TIMERX", "w");
  emitJump(s, "jnz", "$_CLKX");
  EmitInstruction(s, "clrf", "TIMERX");
  EmitInstruction(s, "incf", var.text);
  emitJump(s, "jnz", "$_CLKX");
  EmitInstruction(s, "incf", ByteOf(var.text, 1));
  EmitLabel(s, "$_CLKX");
}

// Back from the interrupt: through the user's routine when there is one, else the context the
// frame's entry saved is restored here.
void leaveInterrupt(CompilerState& s) {
  if (s.Runtime.has(Routine::Interrupt)) {
    EmitInstruction(s, "goto", "$$INTER");
    return;
  }
  WriteInterruptExit(s);
}

void clearClock(CompilerState& s, const PinOperand& var) {
  EmitInstruction(s, "clrf", "TIMERX");
  EmitInstruction(s, "clrf", var.text);
  EmitInstruction(s, "clrf", ByteOf(var.text, 1));
}

void generateTimer0Clock(CompilerState& s, const std::string& operands) {
  if (!TargetOf(s).hasInterrupts()) return void(s.ErrorCode = msg::ClockOnTwelveBit);
  PinOperand var;
  long periodMs = 0;
  if (!readClockOperands(s, operands, var, periodMs)) return;
  std::optional<timing::Timer0Clock> clock = timing::timer0Clock(s.Runtime.XtalMHz, periodMs);
  if (!clock) return void(s.ErrorCode = msg::ValueOutOfRange);
  const timing::Timer0Clock& t = *clock;
  WriteSrcLine(s, clockComment(t, periodMs));
  s.Config.OptionValue &= 0xD0;  // prescaler to Timer0, internal clock, from here on
  int option = s.Config.OptionValue | 0x10 | t.prescaleField;
  std::string reload = std::to_string((256 - t.reload) & 0xFF);
  EmitInstruction(s, "movlw", reload);
  EmitInstruction(s, "movwf", "rtcc");
  writeTimer0Setup(s, option);
  clearClock(s, var);
  EmitInstruction(s, "bsf", "T0IE");
  EmitInstruction(s, "bsf", "GIE");
  EmitInstruction(s, "goto", "$_CLKZ");
  EmitLabel(s, "$$CLK");
  emitJump(s, "jnb", "T0IF", "$_CLKY");
  EmitInstruction(s, "bcf", "T0IF");
  countTicks(s, var, t.perTick);
  EmitInstruction(s, "movlw", reload);
  EmitInstruction(s, "movwf", "RTCC");
  writeTimer0Setup(s, option);
  EmitLabel(s, "$_CLKY");
  leaveInterrupt(s);
  EmitLabel(s, "$_CLKZ");
  RequestRoutine(s, Routine::Clock);
}

bool hasTimer1(const CompilerState& s) { return s.Device.Tmr1L != 0 || s.Device.Tmr1H != 0; }

void reloadTimer1(CompilerState& s, long value) {
  EmitInstruction(s, "movlw", std::to_string((value >> 8) & 0xFF));
  EmitInstruction(s, "movwf", "TMR1H");
  EmitInstruction(s, "movlw", std::to_string(value & 0xFF));
  EmitInstruction(s, "movwf", "TMR1L");
}

void generateTimer1Clock(CompilerState& s, const std::string& operands) {
  if (!hasTimer1(s) || !TargetOf(s).hasInterrupts()) return void(s.ErrorCode = msg::NotPossibleWithSettings);
  PinOperand var;
  long periodMs = 0;
  if (!readClockOperands(s, operands, var, periodMs)) return;
  bool external = Timing(s).clk1XtalHz > 0;
  std::optional<timing::Timer1Clock> clock =
      timing::timer1Clock(s.Runtime.XtalMHz, Timing(s).clk1XtalHz, periodMs);
  if (!clock) return void(s.ErrorCode = msg::ValueOutOfRange);
  long perTick = clock->perTick, reload = clock->reload;
  WriteSrcLine(s, "; time solution in TIMER is " + std::to_string(perTick * 10) + "ms");
  if (clock->counts != std::floor(clock->counts))
    WriteSrcLine(s, "; internal rounding error: " + fixed2(clock->errorPercent) + "%");
  clearClock(s, var);
  reloadTimer1(s, reload);
  EmitInstruction(s, "movlw", external ? "43" : "33");  // 1:4, on; external: oscillator and clock
  EmitInstruction(s, "movwf", "T1CON");
  EmitInstruction(s, "bsf", "TMR1IE");
  EmitInstruction(s, "bsf", "PEIE");
  EmitInstruction(s, "bsf", "GIE");
  EmitInstruction(s, "goto", "$_CLKZ");
  EmitLabel(s, "$$CLK");
  emitJump(s, "jnb", "TMR1IF", "$_CLKY");
  EmitInstruction(s, "bcf", "TMR1IF");
  countTicks(s, var, perTick);
  reloadTimer1(s, reload);
  EmitLabel(s, "$_CLKY");
  leaveInterrupt(s);
  EmitLabel(s, "$_CLKZ");
  RequestRoutine(s, Routine::Clock);
}

// ---------------------------------------------------------------------------------------------

bool readSetting(CompilerState& s, const std::string& operands, double& value, bool fractions) {
  SplitOptions options;
  options.joinFractions = true;  // "1.5" stays whole, so that CALVAL can refuse it
  SplitStatement(s, operands, options);
  if (s.ErrorCode) return false;
  if (s.TokenCount < 1 || !readFrequency(s.Tokens[1], value) ||
      (!fractions && s.Tokens[1].find('.') != std::string::npos))
    return (s.ErrorCode = msg::ValueOutOfRange), false;
  return true;
}

}  // namespace

void GenXtal(CompilerState& s, const std::string& operands) {
  double mhz = 0;
  if (readSetting(s, operands, mhz, true)) s.Runtime.XtalMHz = mhz;
}

void GenClk1Xtal(CompilerState& s, const std::string& operands) {
  double hz = 0;
  if (readSetting(s, operands, hz, true)) Timing(s).clk1XtalHz = hz;
}

void GenCalval(CompilerState& s, const std::string& operands) {
  double value = 0;
  if (!readSetting(s, operands, value, false)) return;
  if (value > 255) return void(s.ErrorCode = msg::ValueOutOfRange);  // it is stored as a literal in one word
  s.CalibrationValue = static_cast<int>(value);
}

void GenWait(CompilerState& s, const std::string& operands) { generateWait(s, operands, false); }

void EmitMillisecondWait(CompilerState& s, long ms) {
  timing::WaitCounts counts =
      timing::waitCounts(s.Runtime.XtalMHz, TargetOf(s).countingChangesCarry(), false);
  long inner = counts.inner;
  long passes = ms << counts.doublings;
  EmitInstruction(s, "movlw", std::to_string(passes & 0xFF));
  EmitInstruction(s, "movwf", "ERG");
  EmitInstruction(s, "movlw", std::to_string((passes >> 8) & 0xFF));
  EmitInstruction(s, "movwf", "ERG+1");
  EmitInstruction(s, "movlw", std::to_string(inner < 1 ? 1 : inner));
  EmitInstruction(s, "movwf", "ARG1");
  EmitInstruction(s, "call", RoutineEntry(Routine::Wait));
  RequestRoutine(s, Routine::Wait);
}

void GenDelay(CompilerState& s, const std::string& operands) { generateWait(s, operands, true); }

void GenSleep(CompilerState& s, const std::string& operands) {
  if (!s.WatchdogOn) return void(s.ErrorCode = msg::SleepNeedsWatchdog);
  TakeStatementTokens(s, s.Keyword, operands);
  if (s.ErrorCode) return;
  if (s.TokenCount < 1) return void(s.ErrorCode = msg::WrongOperandCount);
  PinOperand count = ClassifyPinOperand(s.Tokens[1]);
  SleepLabels labels = beginSleep(s);
  if (!loadSleepCount(s, count)) return;
  storeResumeAddress(s, labels.resume);
  EmitLabel(s, labels.loop);
  writeOption(s, s.Config.OptionValue | kOptionWdtPrescale);
  sleepAndResume(s, labels);
  EmitInstruction(s, "decfsz", "ARG1");
  EmitInstruction(s, "goto", labels.loop);
  EmitInstruction(s, "decfsz", "ARG1+1");
  EmitInstruction(s, "goto", labels.loop);
  writeOption(s, s.Config.OptionValue);
}

void GenDoze(CompilerState& s, const std::string& operands) {
  if (!s.WatchdogOn) return void(s.ErrorCode = msg::SleepNeedsWatchdog);
  TakeStatementTokens(s, s.Keyword, operands);
  if (s.ErrorCode) return;
  if (s.TokenCount < 1) return void(s.ErrorCode = msg::WrongOperandCount);
  PinOperand prescale = ClassifyPinOperand(s.Tokens[1]);
  if (prescale.kind != PinOperand::Number && prescale.kind != PinOperand::Byte &&
      prescale.kind != PinOperand::Register)
    return void(s.ErrorCode = msg::SyntaxError);
  SleepLabels labels = beginSleep(s);
  EmitLabel(s, labels.loop);
  if (TargetOf(s).hasOptionRegister()) {
    if (prescale.kind == PinOperand::Number)
      EmitInstruction(s, "movlw", std::to_string(prescale.value & 0xFF));
    else EmitInstruction(s, "movf", prescale.text, "W");
    EmitInstruction(s, "andlw", "7");
    EmitInstruction(s, "iorlw", std::to_string((s.Config.OptionValue & 0xC8) | 0x08));
    writeOptionFromW(s);
  }
  storeResumeAddress(s, labels.resume);
  sleepAndResume(s, labels);
  writeOption(s, s.Config.OptionValue);
}

void GenClock(CompilerState& s, const std::string& operands) {
  // its labels are fixed: a second clock would only fail later, in the assembler
  if (s.Pass == 1 && s.Runtime.has(Routine::Clock)) return void(s.ErrorCode = msg::InterruptSaveArea);
  if (s.Keyword == "CLOCK1") generateTimer1Clock(s, operands);
  else generateTimer0Clock(s, operands);
}

namespace {
// The stamp follows the line's source comment and never comes before the frame.
void writeStamp(CompilerState& s, const std::string& stamp) {
  if (s.Pass == 2) EnsureFrame(s);
  FlushPendingComment(s);
  WriteSrcLine(s, ";         " + stamp);
}
}  // namespace

void GenDate(CompilerState& s, const std::string&) { writeStamp(s, s.DateText); }
void GenTime(CompilerState& s, const std::string&) { writeStamp(s, s.TimeText); }

namespace {
// clang-format off
constexpr StatementEntry kStatements[] = {
    {"XTAL", GenXtal},
    {"CLK1XTAL", GenClk1Xtal},
    {"CALVAL", GenCalval},
    {"WAIT", GenWait},
    {"DELAY", GenDelay},
    {"SLEEP", GenSleep},
    {"DOZE", GenDoze},
    {"CLOCK", GenClock},
    {"CLOCK0", GenClock},
    {"CLOCK1", GenClock},
    {"DATE", GenDate},
    {"TIME", GenTime},
};
// clang-format on
}  // namespace

namespace families {
extern const Family timing;
const Family timing{"timing", kStatements, kTimingRoutines, {}};
}  // namespace families

}  // namespace ky::compiler
