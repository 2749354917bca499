// The assignment, shared by LET, the statement after THEN/ELSE and the start value of FOR.
#pragma once
#include <span>

#include "compiler/core/family.h"

namespace ky::compiler {

// Generates "dest = value | expression | array element [value list]" on the tokens in place
// (token 1 the destination). Errors 3, 12, 14, 16, 17, 34, 46, 47, 61, 62.
void GenerateAssignment(CompilerState& s);

// INC/DEC of a variable of 1, 2 or 4 bytes, the carry or borrow running into the higher bytes.
void EmitStep(CompilerState& s, const std::string& variable, bool increment, int bytes);

// The arithmetic routines of the runtime block (routines.cpp).
extern const std::span<const RoutineRecord> kArithmeticRoutines;

}  // namespace ky::compiler
