// Timing and clock statements: the family's routines and its own per-compilation state.
#pragma once
#include <span>

#include "compiler/core/family.h"

namespace ky::compiler {

struct TimingState {
  double clk1XtalHz = 0;    // CLK1XTAL; 0: Timer1 counts the instruction clock
  int sleepLabelCount = 0;  // $_SLEEPn labels taken by SLEEP and DOZE, two each
};

inline TimingState& Timing(CompilerState& s) { return FamilyState<TimingState>(s); }

// A fixed wait of `ms` milliseconds through $$WAIT (ERG passes, ARG1 inner count), as WAIT
// computes it from the crystal; for routines of other families that must let time pass.
void EmitMillisecondWait(CompilerState& s, long ms);

// $$WAIT and the clock entry (routines.cpp).
extern const std::span<const RoutineRecord> kTimingRoutines;

}  // namespace ky::compiler
