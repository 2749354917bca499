// The files Za_ZUZ16 writes beside the source: NAME.HEX (plain Intel HEX), NAME.OBJ (the
// programmer's object form with its trailer record), NAME.LST and NAME.ERR.
#pragma once
#include <string>
#include <vector>

#include "assembler/assembler.h"

namespace za {

// Intel HEX, byte addresses, low byte first, 16 bytes a record; the configuration word at its
// usual place (2007h on 14-bit cores, 0FFFh on 12-bit cores) so simulators and other
// programmers take it.
std::vector<std::string> hexRecords(const Assembly& a);

// Address, words and the source line; then the symbols with their values.
std::vector<std::string> listingLines(const Assembly& a, const std::vector<std::string>& source,
                                      const std::string& sourceName);

// "NAME.SRC (line): ERROR: text", one line per error.
std::vector<std::string> errorLines(const std::vector<AsmError>& errors, const std::string& sourceName);

}  // namespace za
