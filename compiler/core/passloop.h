// One pass over the source: every physical line is read, joined with its continuation lines,
// counted, handed to the line processor or the ASM block, and its errors filtered and reported.
#pragma once
#include "compiler/core/state.h"

namespace ky::compiler {

void RunPass(CompilerState& s);

}  // namespace ky::compiler
