// Conditions, loops and jumps: what the two halves of the family share.
#pragma once
#include <string>

#include "compiler/core/state.h"

namespace ky::compiler {

// IF ... THEN ... ELSE, called with the text after IF (statements/flow/conditions.cpp).
void GenIf(CompilerState& s, const std::string& operands);

}  // namespace ky::compiler
