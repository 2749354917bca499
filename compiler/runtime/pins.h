// Routine texts of the pin family: $$D2BN (bit number to mask) and, on 12-bit cores, the TRIS
// shadow pair $$STRIS/$$LTRIS.
#pragma once
#include <string>

namespace ky::compiler {

void RegisterPinRoutines();

}  // namespace ky::compiler
