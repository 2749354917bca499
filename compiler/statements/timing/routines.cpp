#include "compiler/statements/timing/timing.h"

#include "compiler/core/emit.h"
#include "compiler/core/target.h"
#include "compiler/runtime/library.h"

namespace ky::compiler {

namespace {

// ERG/ERG+1 outer passes of 6 * ARG1 + 12 cycles each:
//   check 4, reload 2, inner loop 6 * ARG1 - 1 (the last pass skips the goto), clrwdt/nop 1,
//   16-bit decrement 4, jump back 2.
// At 4 MHz with ARG1 = 165 one pass is 1002 cycles, about a millisecond.
void writeWait(CompilerState& s) {
  WriteLabelledLine(s, TargetOf(s).stubEntry("$$WAIT"), "movf", "ERG,w");
  WriteLabelledLine(s, "", "iorwf", "ERG+1,w");
  WriteLabelledLine(s, "", "btfsc", "status,2");
  WriteLabelledLine(s, "$$WEND", "retlw", "0");
  WriteLabelledLine(s, "", "movf", "ARG1,w");
  WriteLabelledLine(s, "", "movwf", "ARG1+1");
  WriteLabelledLine(s, "$$WLOOP", "nop");
  WriteLabelledLine(s, "", "nop");
  WriteLabelledLine(s, "", "decf", "ARG1+1");
  WriteLabelledLine(s, "", "jnz", "$$WLOOP");
  WriteLabelledLine(s, "", WaitLoopInstruction(s));
  WriteLabelledLine(s, "", "decf", "ERG");
  if (TargetOf(s).countingChangesCarry()) {
    // The 18-series inner loop takes 6 * ARG1 (its skip over a two-word goto costs 3), one more
    // than elsewhere; its decf sets the borrow, which wins that cycle back here.
    WriteLabelledLine(s, "", "btfss", "status,0");
  } else {
    WriteLabelledLine(s, "", "incf", "ERG,w");
    WriteLabelledLine(s, "", "btfsc", "status,2");
  }
  WriteLabelledLine(s, "", "decf", "ERG+1");
  WriteLabelledLine(s, "", "goto", TargetOf(s).stubEntry("$$WAIT"));
}

// The clock's interrupt code stands inline at the CLOCK statement; the library only writes the
// entry jump "$$CLK_U  goto $$CLK" before calling this.
void writeNothingMore(CompilerState&) {}

constexpr JumpStub kWaitStub[] = {{"$$WAIT", "$$WAIT_"}};

// clang-format off
constexpr RoutineRecord kRecords[] = {
    {.id = Routine::Wait, .entry = "$$WAIT", .write = writeWait,
     .stubs = kWaitStub},
    {.id = Routine::Clock, .entry = "$$CLK", .write = writeNothingMore,
     .cores = Cores::NotTwelveBit},
};
// clang-format on

}  // namespace

const std::span<const RoutineRecord> kTimingRoutines{kRecords};

}  // namespace ky::compiler
