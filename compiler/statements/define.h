// Storage the compiler places for itself in the AUTO blocks, next to the program's AUTO variables.
#pragma once

#include <string>

#include "compiler/core/state.h"

namespace ky::compiler {

// One byte or word in the next AUTO block with room: its operand form ("B0~14", "W1~40"), or ""
// with error 65 when the blocks are full.
std::string PlaceHiddenVariable(CompilerState& s, bool word);

}  // namespace ky::compiler
