// LOFREQ: a square wave whose half period is a 16-bit count, for tones too low for SOUND's
// byte counts. The period in cycles is exact for a count: 2 (3N + 2H - 1) + 23, H = the count's
// high byte as loaded, so the count nearest the frequency is found at compile time.
#include <cmath>

#include "compiler/core/emit.h"
#include "compiler/core/messages.h"
#include "compiler/core/target.h"
#include "compiler/runtime/library.h"
#include "compiler/statements/expressions.h"
#include "compiler/statements/pulses/pin_access.h"
#include "compiler/statements/sound/sound.h"

namespace ky::compiler {

namespace {

constexpr long kMaxCount = 65500;
constexpr int kPeriodOverhead = 23;

long rounds(long count) { return (count + 255) / 256; }
double periodCycles(long count) { return 2.0 * (3 * count + 2 * rounds(count) - 1) + kPeriodOverhead; }

// The count of 3-cycle passes per half period nearest to `hertz`; 0 when none fits.
long lofreqCount(double xtalMHz, double hertz) {
  double period = xtalMHz * 1e6 / 4 / hertz;
  long guess = std::lround((period - kPeriodOverhead) / 6);
  for (int i = 0; i < 2; ++i)
    guess = std::lround((period - kPeriodOverhead + 2 - 4.0 * rounds(std::max(1L, guess))) / 6);
  long best = 0;
  for (long n = std::max(1L, guess - 3); n <= std::min(kMaxCount, guess + 3); ++n)
    if (!best || std::fabs(periodCycles(n) - period) < std::fabs(periodCycles(best) - period)) best = n;
  return best && std::fabs(periodCycles(best) - period) <= 6 ? best : 0;
}

// Count the ARG3 pair (low byte 1..256 as 0..255, then whole rounds) down in ARG1.
void writeHalf(CompilerState& s, const std::string& loop) {
  WriteLabelledLine(s, "", "movf", "ARG3,w");
  WriteLabelledLine(s, "", "movwf", "ARG1");
  WriteLabelledLine(s, "", "movf", "ARG3+1,w");
  WriteLabelledLine(s, "", "movwf", "ARG1+1");
  WriteLabelledLine(s, loop, "decfsz", "ARG1");
  WriteLabelledLine(s, "", "goto", loop);
  WriteLabelledLine(s, "", "decfsz", "ARG1+1");
  WriteLabelledLine(s, "", "goto", loop);
}

}  // namespace

// ERG periods on the pin (fsr, mask ARG5), half period from the ARG3 pair.
void WriteLofreq(CompilerState& s) {
  const std::string entry = TargetOf(s).stubEntry("$$LFR");
  WriteLabelledLine(s, entry, "movf", "ERG,w");
  WriteLabelledLine(s, "", "iorwf", "ERG+1,w");
  WriteLabelledLine(s, "", "btfsc", "status,2");
  WriteLabelledLine(s, "", "retlw", "0");
  WriteLabelledLine(s, "", "movf", "ARG5,w");
  WriteLabelledLine(s, "", "iorwf", "indirect");
  writeHalf(s, "$$LFR2");
  WriteLabelledLine(s, "", "movf", "ARG5,w");
  WriteLabelledLine(s, "", "xorlw", "255");
  WriteLabelledLine(s, "", "andwf", "indirect");
  writeHalf(s, "$$LFR4");
  WriteLabelledLine(s, "$$LFRW", "movf", "ERG,f");
  WriteLabelledLine(s, "", "btfsc", "status,2");
  WriteLabelledLine(s, "", "decf", "ERG+1");
  WriteLabelledLine(s, "", "decf", "ERG");
  WriteLabelledLine(s, "", "goto", entry);
}

// LOFREQ pin, bit, frequency (Hz), duration (ms)
void GenLofreq(CompilerState& s, const std::string& operands) {
  ToneOperands tone;
  if (!ReadToneOperands(s, operands, tone)) return;
  long count = tone.hertz < 1 ? 0 : lofreqCount(s.Runtime.XtalMHz, static_cast<double>(tone.hertz));
  if (count == 0) return void(s.ErrorCode = msg::TimingOutOfRange);
  long rest = count - 256 * (rounds(count) - 1);
  EmitToneCall(s, tone, {{"ARG3", rest & 255}, {"ARG3+1", rounds(count) & 255}}, periodCycles(count),
               Routine::LowFreq);
}

}  // namespace ky::compiler
