// Interrupt routines. The frame's interrupt entry lives here; INTERRUPT, INTPROC and INTEND are
// still to come and stop with error 17 until then.
#include "compiler/core/emit.h"
#include "compiler/core/family.h"

namespace ky::compiler {

namespace {

void line(CompilerState& s, const std::string& text) { WriteSrcLine(s, text); }
std::string I(const std::string& mnemonic, const std::string& operands = {}) {
  return InstructionLine(mnemonic, operands);
}

// The interrupt entry saves W, STATUS, FSR and PCLATH; with a save area of its own the routine
// saves the runtime registers there instead of FSR.
void writeInterruptEntry(CompilerState& s) {
  if (IsTwelveBitCore(s)) return;
  bool saveArea = (s.StackDefined || s.SaveAreaDefined) && !IsEighteenSeries(s);
  line(s, "$_INTUP");
  line(s, I("movwf", "PUPOPW"));
  line(s, I("swapf", "status,w"));
  if (!IsEighteenSeries(s)) line(s, I("clrf", "status"));
  line(s, I("movwf", "PUPOPS"));
  if (!saveArea) {
    line(s, I("movf", "FSR,w"));
    line(s, I("movwf", "PUPOPF"));
    line(s, I("movf", "PCLATH,w"));
    line(s, I("movwf", "PUPOPP"));
    line(s, I("clrf", "PCLATH"));
  } else {
    line(s, I("movf", "PCLATH,w"));
    line(s, I("movwf", s.StackArea + "+12"));
    line(s, I("clrf", "PCLATH"));
    if (s.DebugMode) {
      line(s, I("nop"));
      line(s, I("nop"));
    }
  }
  line(s, I("goto", s.Runtime.has(Routine::Clock) ? "$$CLK_U" : "$$CLK"));
}

constexpr FrameHookEntry kHooks[] = {{FrameHook::InterruptEntry, writeInterruptEntry}};

}  // namespace

namespace families {
extern const Family interrupts;
const Family interrupts{"interrupts", {}, {}, kHooks};
}  // namespace families

}  // namespace ky::compiler
