// Key matrix and PC keyboard. The frame's key table lives here; INKEY, DEFINE KEYS, PCKEYINP and
// PCKEYOUT are still to come and stop with error 17 until then.
#include "compiler/statements/keypad/keypad.h"

#include "compiler/core/emit.h"
#include "compiler/runtime/library.h"

namespace ky::compiler {

namespace {

// The table stands in the frame, before the runtime block that reads it: one entry per key and
// the count.
void writeKeyTable(CompilerState& s) {
  if (s.Runtime.has(Routine::Inkey)) WriteRoutineAt(s, Routine::KeyTable, Keypad(s).keyCount + 1);
}

constexpr FrameHookEntry kHooks[] = {{FrameHook::KeyTable, writeKeyTable}};

}  // namespace

namespace families {
extern const Family keypad;
const Family keypad{"keypad", {}, {}, kHooks};
}  // namespace families

}  // namespace ky::compiler
