// The one place where statement families hook their generators into the dispatcher. A family
// adds a Register... function in its own file and one call below.
#include "compiler/core/generators.h"
#include "compiler/statements/device_select.h"
#include "compiler/statements/families.h"

namespace ky::compiler {

void RegisterStatementFamilies() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  RegisterCoreStatements();
  RegisterDefineStatement();
  RegisterDeviceStatements();
  RegisterPinStatements();
  RegisterTimingStatements();
  RegisterAssignStatements();
  RegisterConditionStatements();
  RegisterLoopStatements();
  RegisterArithmeticRoutines();
}

}  // namespace ky::compiler
