/*
 * Defines RegisterLoopStatements, whose empty body does nothing when called.
 */
#include "compiler/statements/families.h"

namespace ky::compiler {

void RegisterLoopStatements() {}

}  // namespace ky::compiler
