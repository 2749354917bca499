// The peephole pass over the finished assembler text: redundant bank switches, reloads of a value
// just stored, jumps that cannot be reached. Removed instructions stay as comment lines.
#pragma once
#include <string>
#include <vector>

#include "compiler/core/state.h"

namespace ky::compiler {

// Rewrites `lines` (the pass-2 output); lowers s.ProgramWords for every instruction removed.
std::vector<std::string> OptimizeOutput(CompilerState& s, const std::vector<std::string>& lines);

}  // namespace ky::compiler
