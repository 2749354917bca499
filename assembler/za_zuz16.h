// Za_ZUZ16 NAME: assembles NAME.SRC from the current folder and writes NAME.OBJ, NAME.HEX,
// NAME.LST and, when something is wrong, NAME.ERR.
#pragma once
#include <string>

#include "common/filesystem.h"

namespace za {

// The line NAME.ERR holds after an 18-series source assembled: written without "ERROR:", so the
// chain goes on, but a reader sees why there is no NAME.OBJ.
std::string noObjectNote(const std::string& hexName);
// The same for a part the programmer cannot program (not in its device table).
std::string noProgrammerNote(const std::string& device, const std::string& hexName);

struct Assembly;

// The words of program memory the program fills (ID and configuration words not counted).
int programWords(const Assembly& a);

// Returns the exit status: 0 success, printing the size line "NAME.HEX: N of M words (P %), RAM
// U of T bytes"; 1 errors (written to
// NAME.ERR and to standard error).
int runAssembler(const std::string& nameArgument, const std::string& programFolder,
                 ky::FileSystem& files = ky::diskFiles());

}  // namespace za
