/*
 * Registers no arithmetic routine records; the function body is empty.
 */
#include "compiler/statements/families.h"

namespace ky::compiler {

void RegisterArithmeticRoutines() {}

}  // namespace ky::compiler
