// The assignment, shared by LET, the statement after THEN/ELSE and the start value of FOR.
#pragma once
#include "compiler/core/state.h"

namespace ky::compiler {

// Generates "dest = value | expression | array element [value list]" on the tokens in place
// (token 1 the destination). Errors 3, 12, 14, 16, 17, 34, 46, 47, 61, 62.
void GenerateAssignment(CompilerState& s);

}  // namespace ky::compiler
