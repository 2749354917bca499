// Statement generators by keyword. The dispatcher finds the generator of a dispatch row here;
// a row without a registered generator reports error 17, so no statement compiles to nothing.
#pragma once
#include <string>

#include "compiler/core/state.h"

namespace ky::compiler {

// A generator gets the operand text after its keyword (upper-cased, ending in a blank), reports
// errors through s.ErrorCode and writes through the emitters.
using Generator = void (*)(CompilerState& s, const std::string& operands);

// Keys beside the statement words: IF (called before dispatch with the text after IF) and the
// assignment without LET (Keyword holds its first word, the operands the rest of the line).
inline constexpr const char* kIfStatement = "IF";
inline constexpr const char* kAssignment = "(ASSIGNMENT)";

// Returns the generator registered before under that keyword (nullptr if none).
Generator RegisterGenerator(const std::string& keyword, Generator generator);
Generator FindGenerator(const std::string& keyword);

// Every family registers its generators from here once per process (compiler/statements).
void RegisterStatementFamilies();
// The statements the compiler core itself handles (ASM, REM, CLRWDT, the directives ...).
void RegisterCoreStatements();

}  // namespace ky::compiler
