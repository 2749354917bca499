#include "compiler/core/frame.h"

#include "compiler/core/emit.h"

namespace ky::compiler {

// So far the head holds the device line only; equates, cold start, runtime block and start-up
// code need the device model and the symbol table.
void EnsureFrame(CompilerState& s) {
  if (s.Pass != 2 || s.FrameWritten) return;
  s.FrameBusy = true;
  WriteSrcLine(s, "          " + s.DeviceLine);
  WriteSrcLine(s, "");
  s.FrameWritten = true;
  s.FrameBusy = false;
}

void WriteProgramEnd(CompilerState& s) {
  WriteSrcLine(s, "$\xB0" "END_X   goto      $\xB0" "END_X       ;program must stop here");
  WriteSrcLine(s, "          END");
}

}  // namespace ky::compiler
