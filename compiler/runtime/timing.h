// Routine texts of the timing family: $$WAIT, and the clock entry the CLOCK statements fill.
#pragma once

namespace ky::compiler {

void RegisterTimingRoutines();

}  // namespace ky::compiler
