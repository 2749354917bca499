// $$POCNT, $$MESS, $$FMES, $$RCTIME and $$BUTTON. None of them calls another routine: a 12-bit
// core has a two-level stack, and a statement inside a GOSUB already uses both levels.
#include <array>
#include <cmath>
#include <string>

#include "common/timing.h"
#include "compiler/core/emit.h"
#include "compiler/core/target.h"
#include "compiler/runtime/library.h"
#include "compiler/statements/pulses/pin_access.h"
#include "compiler/statements/pulses/pulses.h"

namespace ky::compiler {

namespace {

std::string entryLabel(const CompilerState& s, const char* entry, const char* body) {
  return TargetOf(s).needsStubs() ? body : entry;
}

// W = 0 when the pin (indirect AND mask) is in the wanted state (stateMask: the mask or 0).
void writePinTest(CompilerState& s, const std::string& label, const char* mask, const char* stateMask) {
  WriteLabelledLine(s, label, "movf", "indirect,w");
  WriteLabelledLine(s, "", "andwf", std::string(mask) + ",w");
  WriteLabelledLine(s, "", "xorwf", std::string(stateMask) + ",w");
}

// The three right shifts (as steps from the last one) whose terms ARG1/2^k sum nearest to
// 10 us over one PULSOUT pass; a step of 16 leaves a term of zero.
std::array<int, 3> pocntSteps(double xtalMHz) {
  double passUs = WaitPassCycles(PulsoutInnerCount(xtalMHz)) * 4.0 / xtalMHz;
  double factor = 10.0 / passUs;
  std::array<int, 3> best{1, 16, 16};
  double bestError = 1e9;
  for (int a = 1; a <= 9; ++a)
    for (int b = a + 1; b <= 17; ++b)
      for (int c = b + 1; c <= 18; ++c) {
        auto term = [](int k) { return k > 9 ? 0.0 : std::ldexp(1.0, -k); };
        double error = std::fabs(factor - term(a) - term(b) - term(c));
        if (error < bestError - 1e-12) {
          bestError = error;
          best = {a, b > 9 ? 16 : b - a, c > 9 ? 16 : (b > 9 ? 16 : c - b)};
        }
      }
  return best;
}

// ERG = ARG1 x (1/2^k1 + 1/2^k2 + 1/2^k3), the time of a variable PULSOUT in passes.
void writePocnt(CompilerState& s) {
  WriteLabelledLine(s, entryLabel(s, "$$POCNT", "$$POCNT_"), "clrf", "ERG");
  WriteLabelledLine(s, "", "clrf", "ERG+1");
  std::array<int, 3> steps = pocntSteps(s.Runtime.XtalMHz);
  for (int i = 0; i < 3; ++i) {
    std::string loop = "$$POCS" + std::to_string(i + 1);
    WriteLabelledLine(s, "", "movlw", std::to_string(steps[static_cast<size_t>(i)]));
    WriteLabelledLine(s, "", "movwf", "ARG2");
    WriteLabelledLine(s, loop, "bcf", "status,0");
    WriteLabelledLine(s, "", "rrf", "ARG1+1");
    WriteLabelledLine(s, "", "rrf", "ARG1");
    WriteLabelledLine(s, "", "decfsz", "ARG2");
    WriteLabelledLine(s, "", "goto", loop);
    WriteLabelledLine(s, "", "movf", "ARG1,w");
    WriteLabelledLine(s, "", "addwf", "ERG");
    WriteLabelledLine(s, "", "btfsc", "status,0");
    WriteLabelledLine(s, "", "incf", "ERG+1");
    WriteLabelledLine(s, "", "movf", "ARG1+1,w");
    WriteLabelledLine(s, "", "addwf", "ERG+1");
  }
  WriteLabelledLine(s, "", "retlw", "0");
}

void loadTimeout(CompilerState& s, long timeout) {
  WriteLabelledLine(s, "", "movlw", std::to_string((timeout + 1) & 255));
  WriteLabelledLine(s, "", "movwf", "ARG4");
  WriteLabelledLine(s, "", "movlw", std::to_string((timeout / 256 + 1) & 255));
  WriteLabelledLine(s, "", "movwf", "ARG4+1");
}

// Waits (phase 1) while the pin is in the state, (phase 2) until it enters it, each at most
// time-out + 1 polls (65536 for 65535); then counts passes while it stays. PULS_IN (ARG3 bit 0
// clear) turns the count into microseconds: x k / 256 with k = 4 x pass cycles / MHz x 256.
void writeMess(CompilerState& s) {
  long timeout = Pulses(s).timeout;
  const char* watchdog = WaitLoopInstruction(s);
  WriteLabelledLine(s, entryLabel(s, "$$MESS", "$$MESS_"), "clrf", "ERG");
  WriteLabelledLine(s, "", "clrf", "ERG+1");
  WriteLabelledLine(s, "", "bcf", "ERR_,3");
  loadTimeout(s, timeout);
  writePinTest(s, "$$MESS0", "ARG2", "ARG2+1");
  WriteLabelledLine(s, "", "btfss", "status,2");
  WriteLabelledLine(s, "", "goto", "$$MESS1");
  WriteLabelledLine(s, "", watchdog);
  WriteLabelledLine(s, "", "decfsz", "ARG4");
  WriteLabelledLine(s, "", "goto", "$$MESS0");
  WriteLabelledLine(s, "", "decfsz", "ARG4+1");
  WriteLabelledLine(s, "", "goto", "$$MESS0");
  WriteLabelledLine(s, "$$MESST", "clrf", "ERG");
  WriteLabelledLine(s, "", "bsf", "ERR_,3");
  WriteLabelledLine(s, "", "retlw", "0");
  // the pass that sees the pulse end is not counted: start at one, on average half a pass each side
  WriteLabelledLine(s, "$$MESS1", "incf", "ERG");
  loadTimeout(s, timeout);
  writePinTest(s, "$$MESS1L", "ARG2", "ARG2+1");
  WriteLabelledLine(s, "", "btfsc", "status,2");
  WriteLabelledLine(s, "", "goto", "$$MESS2");
  WriteLabelledLine(s, "", watchdog);
  WriteLabelledLine(s, "", "decfsz", "ARG4");
  WriteLabelledLine(s, "", "goto", "$$MESS1L");
  WriteLabelledLine(s, "", "decfsz", "ARG4+1");
  WriteLabelledLine(s, "", "goto", "$$MESS1L");
  WriteLabelledLine(s, "", "goto", "$$MESST");
  // a pulse longer than 65535 passes reads 65535; the two padding words bring the 8 cycles of the
  // test and count (9 on 18-series, whose skip over a goto takes 3) to the pass length
  writePinTest(s, "$$MESS2", "ARG2", "ARG2+1");
  WriteLabelledLine(s, "", "btfss", "status,2");
  WriteLabelledLine(s, "", "goto", "$$MESS3");
  int padding = MeasurePassCycles(s) - (TargetOf(s).callWords() == 2 ? 9 : 8);
  WriteLabelledLine(s, "", padding == 4 ? "goto" : "nop", padding == 4 ? "$$MESSP" : "");
  WriteLabelledLine(s, padding == 4 ? "$$MESSP" : "", "goto", "$$MESSQ");
  WriteLabelledLine(s, "$$MESSQ", "incfsz", "ERG");
  WriteLabelledLine(s, "", "goto", "$$MESS2");
  WriteLabelledLine(s, "", "incfsz", "ERG+1");
  WriteLabelledLine(s, "", "goto", "$$MESS2");
  WriteLabelledLine(s, "", "decf", "ERG");
  WriteLabelledLine(s, "", "decf", "ERG+1");
  WriteLabelledLine(s, "$$MESS3", "btfsc", "ARG3,0");
  WriteLabelledLine(s, "", "retlw", "0");
  long k = std::lround(MeasurePassCycles(s) * 4.0 / s.Runtime.XtalMHz * 256);
  if (k > 65535) k = 65535;
  // product ARG1+1:ARG1:ERG+1:ERG = count (ARG2 pair) x k (ARG3 pair), 16 shift-and-add steps
  WriteLabelledLine(s, "", "movf", "ERG,w");
  WriteLabelledLine(s, "", "movwf", "ARG2");
  WriteLabelledLine(s, "", "movf", "ERG+1,w");
  WriteLabelledLine(s, "", "movwf", "ARG2+1");
  WriteLabelledLine(s, "", "movlw", std::to_string(k & 255));
  WriteLabelledLine(s, "", "movwf", "ARG3");
  WriteLabelledLine(s, "", "movlw", std::to_string(k >> 8));
  WriteLabelledLine(s, "", "movwf", "ARG3+1");
  WriteLabelledLine(s, "", "clrf", "ARG1");
  WriteLabelledLine(s, "", "clrf", "ARG1+1");
  WriteLabelledLine(s, "", "movlw", "16");
  WriteLabelledLine(s, "", "movwf", "ARG5");
  WriteLabelledLine(s, "$$MESS4", "rrf", "ARG3+1");
  WriteLabelledLine(s, "", "rrf", "ARG3");
  WriteLabelledLine(s, "", "btfss", "status,0");
  WriteLabelledLine(s, "", "goto", "$$MESS5");
  WriteLabelledLine(s, "", "movf", "ARG2,w");
  WriteLabelledLine(s, "", "addwf", "ARG1");
  WriteLabelledLine(s, "", "movf", "ARG2+1,w");
  WriteLabelledLine(s, "", "btfsc", "status,0");
  WriteLabelledLine(s, "", "incfsz", "ARG2+1,w");
  WriteLabelledLine(s, "", "addwf", "ARG1+1");
  WriteLabelledLine(s, "$$MESS5", "rrf", "ARG1+1");
  WriteLabelledLine(s, "", "rrf", "ARG1");
  WriteLabelledLine(s, "", "rrf", "ERG+1");
  WriteLabelledLine(s, "", "rrf", "ERG");
  WriteLabelledLine(s, "", "decfsz", "ARG5");
  WriteLabelledLine(s, "", "goto", "$$MESS4");
  // microseconds = product / 256, rounded; above 65535 reads 65535
  WriteLabelledLine(s, "", "rlf", "ERG,w");
  WriteLabelledLine(s, "", "movf", "ERG+1,w");
  WriteLabelledLine(s, "", "movwf", "ERG");
  WriteLabelledLine(s, "", "movf", "ARG1,w");
  WriteLabelledLine(s, "", "movwf", "ERG+1");
  WriteLabelledLine(s, "", "btfss", "status,0");
  WriteLabelledLine(s, "", "goto", "$$MESS6");
  WriteLabelledLine(s, "", "incf", "ERG");
  WriteLabelledLine(s, "", "btfsc", "status,2");
  WriteLabelledLine(s, "", "incf", "ERG+1");
  WriteLabelledLine(s, "", "btfsc", "status,2");
  WriteLabelledLine(s, "", "incf", "ARG1+1");
  WriteLabelledLine(s, "$$MESS6", "movf", "ARG1+1,w");
  WriteLabelledLine(s, "", "btfsc", "status,2");
  WriteLabelledLine(s, "", "retlw", "0");
  WriteLabelledLine(s, "", "movlw", "255");
  WriteLabelledLine(s, "", "movwf", "ERG");
  WriteLabelledLine(s, "", "movwf", "ERG+1");
  WriteLabelledLine(s, "", "retlw", "0");
}

// Counts both edges for ARG3/ARG3+1 passes of 19 cycles on every path.
void writeFmes(CompilerState& s) {
  WriteLabelledLine(s, entryLabel(s, "$$FMES", "$$FMES_"), "clrf", "ERG");
  WriteLabelledLine(s, "", "clrf", "ERG+1");
  WriteLabelledLine(s, "", "movf", "indirect,w");
  WriteLabelledLine(s, "", "andwf", "ARG2,w");
  WriteLabelledLine(s, "", "movwf", "ARG2+1");
  WriteLabelledLine(s, "$$FMES0", "nop");
  WriteLabelledLine(s, "", "nop");
  WriteLabelledLine(s, "", "nop");
  writePinTest(s, "", "ARG2", "ARG2+1");
  WriteLabelledLine(s, "", "btfsc", "status,2");
  WriteLabelledLine(s, "", "goto", "$$FMESS");
  WriteLabelledLine(s, "", "xorwf", "ARG2+1");
  WriteLabelledLine(s, "", "incf", "ERG");
  WriteLabelledLine(s, "", "btfsc", "status,2");
  WriteLabelledLine(s, "", "incf", "ERG+1");
  WriteLabelledLine(s, "$$FMES1", "decfsz", "ARG3");
  WriteLabelledLine(s, "", "goto", "$$FMES2");
  WriteLabelledLine(s, "", "decfsz", "ARG3+1");
  WriteLabelledLine(s, "", "goto", "$$FMES3");
  WriteLabelledLine(s, "", "retlw", "0");
  WriteLabelledLine(s, "$$FMESS", "nop");
  WriteLabelledLine(s, "", "goto", "$$FMES1");
  WriteLabelledLine(s, "$$FMES2", "nop");
  WriteLabelledLine(s, "", "nop");
  WriteLabelledLine(s, "$$FMES3", "goto", "$$FMES0");
}

// Makes the pin an input, then counts 9-cycle passes while it keeps the state: 0..255, 255
// when it never changes.
void writeRcTime(CompilerState& s) {
  WritePinDirection(s, entryLabel(s, "$$RCTIME", "$$RCTIM_"), "ARG2", true);
  WriteLabelledLine(s, "", "movf", "ARG2+1,w");
  WriteLabelledLine(s, "", "btfss", "status,2");
  WriteLabelledLine(s, "", "movf", "ARG2,w");
  WriteLabelledLine(s, "", "movwf", "ARG2+1");
  WriteLabelledLine(s, "", "clrf", "ERG");
  WriteLabelledLine(s, "$$RCLOOP", "incf", "ERG");
  WriteLabelledLine(s, "", "btfsc", "status,2");
  WriteLabelledLine(s, "", "goto", "$$RCEND");
  writePinTest(s, "", "ARG2", "ARG2+1");
  WriteLabelledLine(s, "", "btfsc", "status,2");
  WriteLabelledLine(s, "", "goto", "$$RCLOOP");
  WriteLabelledLine(s, "$$RCEND", "decf", "ERG");
  WriteLabelledLine(s, "", "retlw", "0");
}

// Pin in fsr/ARG4, down state as ARG4+1 (mask or 0), debounce ms in ERG, rate in ARG2, the
// millisecond loop in ARG1 (inner) and ARG1+1 (middle), the state byte in ARG3.
// State 0: released. A new press counts only when the pin is still down after the debounce
// time; it returns W = 1 (jump) and sets the state to the rate. While held, every rate-th pass
// jumps again; rate 0 (state 255) never repeats. Releasing clears the state.
void writeButton(CompilerState& s) {
  writePinTest(s, entryLabel(s, "$$BUTTON", "$$BUTTO_"), "ARG4", "ARG4+1");
  WriteLabelledLine(s, "", "btfss", "status,2");
  WriteLabelledLine(s, "", "goto", "$$BUTUP");
  WriteLabelledLine(s, "", "movf", "ARG3,f");
  WriteLabelledLine(s, "", "btfss", "status,2");
  WriteLabelledLine(s, "", "goto", "$$BUTHLD");
  WriteLabelledLine(s, "$$BUTDB", "movf", "ERG,w");
  WriteLabelledLine(s, "", "iorwf", "ERG+1,w");
  WriteLabelledLine(s, "", "btfsc", "status,2");
  WriteLabelledLine(s, "", "goto", "$$BUTCHK");
  WriteLabelledLine(s, "", "movf", "ARG1+1,w");
  WriteLabelledLine(s, "", "movwf", "ARG5");
  WriteLabelledLine(s, "$$BUTDM", "movf", "ARG1,w");
  WriteLabelledLine(s, "", "movwf", "ARG2+1");
  WriteLabelledLine(s, "$$BUTDI", "decfsz", "ARG2+1");
  WriteLabelledLine(s, "", "goto", "$$BUTDI");
  WriteLabelledLine(s, "", "decfsz", "ARG5");
  WriteLabelledLine(s, "", "goto", "$$BUTDM");
  WriteLabelledLine(s, "", WaitLoopInstruction(s));
  WriteLabelledLine(s, "", "movf", "ERG,f");
  WriteLabelledLine(s, "", "btfsc", "status,2");
  WriteLabelledLine(s, "", "decf", "ERG+1");
  WriteLabelledLine(s, "", "decf", "ERG");
  WriteLabelledLine(s, "", "goto", "$$BUTDB");
  writePinTest(s, "$$BUTCHK", "ARG4", "ARG4+1");
  WriteLabelledLine(s, "", "btfss", "status,2");
  WriteLabelledLine(s, "", "retlw", "0");
  WriteLabelledLine(s, "", "movf", "ARG2,w");
  WriteLabelledLine(s, "", "btfsc", "status,2");
  WriteLabelledLine(s, "", "movlw", "255");
  WriteLabelledLine(s, "", "movwf", "ARG3");
  WriteLabelledLine(s, "", "retlw", "1");
  WriteLabelledLine(s, "$$BUTHLD", "incf", "ARG3,w");
  WriteLabelledLine(s, "", "btfsc", "status,2");
  WriteLabelledLine(s, "", "retlw", "0");
  WriteLabelledLine(s, "", "decfsz", "ARG3");
  WriteLabelledLine(s, "", "retlw", "0");
  WriteLabelledLine(s, "", "movf", "ARG2,w");
  WriteLabelledLine(s, "", "movwf", "ARG3");
  WriteLabelledLine(s, "", "retlw", "1");
  WriteLabelledLine(s, "$$BUTUP", "clrf", "ARG3");
  WriteLabelledLine(s, "", "retlw", "0");
}

constexpr JumpStub kPocntStub[] = {{"$$POCNT", "$$POCNT_"}};
constexpr JumpStub kMessStub[] = {{"$$MESS", "$$MESS_"}};
constexpr JumpStub kFmesStub[] = {{"$$FMES", "$$FMES_"}};
constexpr JumpStub kRcStub[] = {{"$$RCTIME", "$$RCTIM_"}};
constexpr JumpStub kButtonStub[] = {{"$$BUTTON", "$$BUTTO_"}};

// clang-format off
constexpr RoutineRecord kRecords[] = {
    {.id = Routine::Pocnt, .entry = "$$POCNT", .write = writePocnt,
     .stubs = kPocntStub},
    {.id = Routine::Measure, .entry = "$$MESS", .write = writeMess,
     .stubs = kMessStub},
    {.id = Routine::FreqMeasure, .entry = "$$FMES", .write = writeFmes,
     .stubs = kFmesStub},
    {.id = Routine::RcTime, .entry = "$$RCTIME", .write = writeRcTime,
     .stubs = kRcStub},
    {.id = Routine::AdInput, .entry = "$$ADINP", .write = WriteAdInput,
     .cores = Cores::NotTwelveBit},
    {.id = Routine::Button, .entry = "$$BUTTON", .write = writeButton,
     .stubs = kButtonStub},
};
// clang-format on

}  // namespace

int PulsoutInnerCount(double xtalMHz) { return timing::pulsoutInnerCount(xtalMHz); }

MillisecondLoop ButtonMillisecond(double xtalMHz) {
  double cycles = xtalMHz * 250 - 12;
  MillisecondLoop loop;
  loop.middle = static_cast<int>(std::ceil(cycles / (3 * 255 + 4)));
  if (loop.middle < 1) loop.middle = 1;
  long inner = std::lround((cycles / loop.middle - 4) / 3);
  loop.inner = static_cast<int>(inner < 1 ? 1 : (inner > 255 ? 255 : inner));
  return loop;
}

int MeasurePassCycles(const CompilerState& s) {
  return TargetOf(s).callWords() == 2 || s.Device.RomSize > s.Device.PageSize ? 12 : 11;
}

const std::span<const RoutineRecord> kPulseRoutines{kRecords};

}  // namespace ky::compiler
