#include "compiler/runtime/timing.h"

#include "compiler/core/emit.h"
#include "compiler/runtime/library.h"
#include "compiler/runtime/pins.h"

namespace ky::compiler {

namespace {

void line(CompilerState& s, const std::string& label, const std::string& mnemonic,
          const std::string& operands = {}) {
  WriteSrcLine(s, LabelledInstructionLine(label, mnemonic, operands));
}

// ERG/ERG+1 outer passes of 6 * ARG1 + 12 cycles each:
//   check 4, reload 2, inner loop 6 * ARG1 - 1 (the last pass skips the goto), clrwdt/nop 1,
//   16-bit decrement 4, jump back 2.
// At 4 MHz with ARG1 = 165 one pass is 1002 cycles, about a millisecond.
void writeWait(CompilerState& s) {
  line(s, IsTwelveBitCore(s) ? "$$WAIT_" : "$$WAIT", "movf", "ERG,w");
  line(s, "", "iorwf", "ERG+1,w");
  line(s, "", "btfsc", "status,2");
  line(s, "$$WEND", "retlw", "0");
  line(s, "", "movf", "ARG1,w");
  line(s, "", "movwf", "ARG1+1");
  line(s, "$$WLOOP", "nop");
  line(s, "", "nop");
  line(s, "", "decf", "ARG1+1");
  line(s, "", "jnz", "$$WLOOP");
  line(s, "", WaitLoopInstruction(s));
  line(s, "", "decf", "ERG");
  line(s, "", "incf", "ERG,w");
  line(s, "", "btfsc", "status,2");
  line(s, "", "decf", "ERG+1");
  line(s, "", "goto", IsTwelveBitCore(s) ? "$$WAIT_" : "$$WAIT");
}

// The clock's interrupt code stands inline at the CLOCK statement; the library only writes the
// entry jump "$$CLK_U  goto $$CLK" before calling this.
void writeNothingMore(CompilerState&) {}

}  // namespace

void RegisterTimingRoutines() {
  RegisterRoutineWriter(Routine::Wait, writeWait);
  RegisterRoutineWriter(Routine::Clock, writeNothingMore);
}

}  // namespace ky::compiler
