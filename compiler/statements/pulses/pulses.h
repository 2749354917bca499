// Pulses and measuring: the compile-time loop constants the statements and their routines share,
// and the family's routine records.
#pragma once
#include <span>
#include <string>

#include "compiler/core/family.h"

namespace ky::compiler {

struct PulseState {
  bool timeoutGiven = false;  // a PULSIN/PULS_IN of pass 1 has set `timeout`
  long timeout = 65535;       // the last one of pass 1; $$MESS is written with it
};

inline PulseState& Pulses(CompilerState& s) { return FamilyState<PulseState>(s); }

// Inner $$WAIT count of PULSOUT: one pass of 6a + 12 cycles as near 16.9 us as it gets.
int PulsoutInnerCount(double xtalMHz);
// Cycles of one $$WAIT pass with that count.
inline int WaitPassCycles(int inner) { return 6 * inner + 12; }

// $$MESS counts passes of 11 cycles while the pin stays in its state, 12 on 18-series and
// multi-page parts: programs compare PULSIN's raw count with thresholds in that unit.
int MeasurePassCycles(const CompilerState& s);
// $$FMES polls the pin every 19 cycles.
inline constexpr int kFreqPassCycles = 19;
// $$RCTIME: 9 cycles a pass.
inline constexpr int kRcPassCycles = 9;

// The debounce millisecond of $$BUTTON: `middle` passes of an inner count `inner`.
struct MillisecondLoop {
  int inner = 1, middle = 1;
};
MillisecondLoop ButtonMillisecond(double xtalMHz);

void GenAdinp(CompilerState& s, const std::string& operands);
void GenAdDelay(CompilerState& s, const std::string& operands);
void WriteAdInput(CompilerState& s);

extern const std::span<const RoutineRecord> kPulseRoutines;

}  // namespace ky::compiler
