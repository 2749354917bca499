// Registration functions of the statement families; each is called once from families.cpp.
#pragma once

namespace ky::compiler {

void RegisterDefineStatement();
void RegisterPinStatements();
void RegisterTimingStatements();

}  // namespace ky::compiler
