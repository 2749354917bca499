#include "compiler/runtime/pins.h"

#include "compiler/core/emit.h"
#include "compiler/runtime/library.h"

namespace ky::compiler {

namespace {

void line(CompilerState& s, const std::string& label, const std::string& mnemonic,
          const std::string& operands = {}) {
  WriteSrcLine(s, LabelledInstructionLine(label, mnemonic, operands));
}

// W = bit number; returns ERG = 1 << (W & 7). ARG1 counts the shifts down from bit + 1, so
// bit 0 returns at the first decrement with the mask still 1.
void writeBitToMask(CompilerState& s) {
  line(s, "$$D2BN", "movwf", "ARG1");
  line(s, "", "movlw", "7");
  line(s, "", "andwf", "ARG1");
  line(s, "", "movlw", "1");
  line(s, "", "movwf", "ERG");
  line(s, "", "incf", "ARG1");
  line(s, "$$D2BN1", "decfsz", "ARG1");
  line(s, "", "goto", "$$D2BN2");
  line(s, "", "retlw", "0");
  line(s, "$$D2BN2", "bcf", "status,0");
  line(s, "", "rlf", "ERG");
  line(s, "", "goto", "$$D2BN1");
}

// The shadows are written with every direction change, so saving is empty; a wake-up from
// sleep resets the direction registers, and $$LTRIS writes them back from the shadows.
void writeTrisShadowPair(CompilerState& s) {
  line(s, "$$STRIS", "retlw", "0");
  std::string label = "$$LTRIS";
  for (char port : {'A', 'B', 'C', 'D', 'E'}) {
    if (s.Device.Ports[static_cast<size_t>(port - 'A')].empty()) continue;
    line(s, label, "movf", std::string("R") + port + "TRIS_,w");
    line(s, "", "tris", std::to_string(port - 60));
    label.clear();
  }
  line(s, label, "retlw", "0");
}

}  // namespace


void RegisterPinRoutines() {
  RegisterRoutineWriter(Routine::BitMask, writeBitToMask);
  RegisterRoutineWriter(Routine::SaveTris, writeTrisShadowPair);
}

}  // namespace ky::compiler
