// Registration functions of the statement families; each is called once from families.cpp.
#pragma once

namespace ky::compiler {

void RegisterDefineStatement();
void RegisterPinStatements();
void RegisterTimingStatements();
void RegisterAssignStatements();
void RegisterConditionStatements();
void RegisterLoopStatements();
void RegisterArithmeticRoutines();

}  // namespace ky::compiler
