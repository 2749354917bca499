// Binary to decimal: the digit routines that LCD output, serial text output and the conversion
// statements share, and the loads that put a value where those routines take it.
#pragma once
#include <span>
#include <string>

#include "compiler/core/family.h"

namespace ky::compiler {

// LCDINIT's NBLK: $$LCDDEZ keeps leading zeros instead of turning them into blanks.
struct DecimalFormat {
  bool keepLeadingZeros = false;
};

// ARG1+1 (low) and ARG1 (high) := a byte or word variable or a constant up to 65535, then
// call $$LCDDEZ: five ASCII digits in ARG3, ARG3+1, ARG4, ARG4+1, ARG5 (ten-thousands first).
void ConvertToDecimalDigits(CompilerState& s, const std::string& source);

// ARG0 .. ARG1+1 := the value of a variable or constant, least significant byte first, the
// bytes above its width cleared ($$B2BCD1..3 and $$LCD32 take it there).
void LoadValue32(CompilerState& s, const std::string& source);

// $$LCDDEZ, $$LCDHEX, $$B2BCD1..3, $$LCD32 (routines.cpp).
extern const std::span<const RoutineRecord> kNumberRoutines;

}  // namespace ky::compiler
