// The fixed frame around the user's code: the head before the first instruction of pass 2, and
// the end of the program after pass 2.
#pragma once
#include "compiler/core/state.h"

namespace ky::compiler {

void EnsureFrame(CompilerState& s);
void WriteProgramEnd(CompilerState& s);

}  // namespace ky::compiler
