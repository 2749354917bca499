// Za_ZUZ16 NAME: assembles NAME.SRC from the current folder and writes NAME.OBJ, NAME.HEX,
// NAME.LST and, when something is wrong, NAME.ERR.
#pragma once
#include <string>

namespace za {

// Returns the exit status: 0 success, 1 errors (written to NAME.ERR).
int runAssembler(const std::string& nameArgument, const std::string& programFolder);

}  // namespace za
