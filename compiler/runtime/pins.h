// Routine texts of the pin family: $$D2BN (bit number to mask) and, on 12-bit cores, the TRIS
// shadow pair $$STRIS/$$LTRIS.
#pragma once
#include <string>

namespace ky::compiler {

void RegisterPinRoutines();

// A routine line: the label in a field of ten characters, then the instruction as the emitters
// write it ("$$D2BN    movwf     ARG1").
std::string RoutineLine(const std::string& label, const std::string& mnemonic,
                        const std::string& operands = {});

}  // namespace ky::compiler
