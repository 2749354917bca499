// Sound, tones and PWM. The frame's DTMF tables live here; SOUND, LOFREQ, DTMFOUT and PWM are
// still to come and stop with error 17 until then.
#include "compiler/core/emit.h"
#include "compiler/core/family.h"
#include "compiler/runtime/library.h"

namespace ky::compiler {

namespace {

constexpr int kDtmfTableWords = 28;

// The tables stand in the frame, before the runtime block that reads them.
void writeDtmfTable(CompilerState& s) {
  if (s.Runtime.has(Routine::Dtmf)) WriteRoutineAt(s, Routine::DtmfTable, kDtmfTableWords);
}

constexpr FrameHookEntry kHooks[] = {{FrameHook::DtmfTable, writeDtmfTable}};

}  // namespace

namespace families {
extern const Family sound;
const Family sound{"sound", {}, {}, kHooks};
}  // namespace families

}  // namespace ky::compiler
