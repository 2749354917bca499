// Key matrix and PC keyboard: what the family keeps per compilation.
#pragma once
#include "compiler/core/family.h"

namespace ky::compiler {

struct KeypadState {
  int keyCount = 16;  // entries of $$KEYTAB (DEFINE KEYS)
};

inline KeypadState& Keypad(CompilerState& s) { return FamilyState<KeypadState>(s); }

}  // namespace ky::compiler
