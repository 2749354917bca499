// The interrupt routine of a program and its context save: shared with the clock, whose timer
// interrupt goes through the same entry and leaves through the same exit.
#pragma once
#include <string>

#include "compiler/core/state.h"

namespace ky::compiler {

// The exit of an interrupt that the entry saved into PUPOPW..PUPOPP: FSR and PCLATH (18-series
// also PCLATU and BSR), STATUS and W restored, retfie.
void WriteInterruptExit(CompilerState& s);

// The first byte of the save area of the runtime registers as an address ("40"), or "" when the
// program has none.
std::string SaveAreaAddress(const CompilerState& s);

}  // namespace ky::compiler
