#include "compiler/statements/pins/pins.h"

#include "compiler/core/convert.h"
#include "compiler/core/emit.h"
#include "compiler/runtime/library.h"

namespace ky::compiler {

namespace {

// W = bit number; returns ERG = 1 << (W & 7). ARG1 counts the shifts down from bit + 1, so
// bit 0 returns at the first decrement with the mask still 1.
void writeBitToMask(CompilerState& s) {
  WriteLabelledLine(s, "$$D2BN", "movwf", "ARG1");
  WriteLabelledLine(s, "", "movlw", "7");
  WriteLabelledLine(s, "", "andwf", "ARG1");
  WriteLabelledLine(s, "", "movlw", "1");
  WriteLabelledLine(s, "", "movwf", "ERG");
  WriteLabelledLine(s, "", "incf", "ARG1");
  WriteLabelledLine(s, "$$D2BN1", "decfsz", "ARG1");
  WriteLabelledLine(s, "", "goto", "$$D2BN2");
  WriteLabelledLine(s, "", "retlw", "0");
  WriteLabelledLine(s, "$$D2BN2", "bcf", "status,0");
  WriteLabelledLine(s, "", "rlf", "ERG");
  WriteLabelledLine(s, "", "goto", "$$D2BN1");
}

// The shadows are written with every direction change, so saving is empty; a wake-up from
// sleep resets the direction registers, and $$LTRIS writes them back from the shadows.
void writeTrisShadowPair(CompilerState& s) {
  WriteLabelledLine(s, "$$STRIS", "retlw", "0");
  std::string label = "$$LTRIS";
  for (char port : {'A', 'B', 'C', 'D', 'E'}) {
    if (s.Device.Ports[static_cast<size_t>(port - 'A')].empty()) continue;
    WriteLabelledLine(s, label, "movf", std::string("R") + port + "TRIS_,w");
    WriteLabelledLine(s, "", "tris", std::to_string(PortAddress(port)));
    label.clear();
  }
  WriteLabelledLine(s, label, "retlw", "0");
}

// clang-format off
constexpr RoutineRecord kRecords[] = {
    {.id = Routine::BitMask, .entry = "$$D2BN", .write = writeBitToMask},
    {.id = Routine::SaveTris, .entry = "$$STRIS", .write = writeTrisShadowPair,
     .cores = Cores::TwelveBitOnly},
};
// clang-format on

}  // namespace

const std::span<const RoutineRecord> kPinRoutines{kRecords};

}  // namespace ky::compiler
