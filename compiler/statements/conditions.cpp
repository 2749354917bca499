/*
 * Provides the registration function for condition statements; its body is empty, so calling it
 * emits and registers nothing.
 */
#include "compiler/statements/families.h"

namespace ky::compiler {

void RegisterConditionStatements() {}

}  // namespace ky::compiler
