// How Du_RAZ16 has gpsim's window open on the BASIC program: its startup script loads our module
// library ky-gpsim-hll.so from the program folder.
#pragma once
#include <string>

namespace du {

inline constexpr const char* kBasicViewLibrary = "ky-gpsim-hll.so";

// The startup-script command that loads the library from `programFolder` (with its trailing
// separator); "" when the library is not there, so gpsim opens on the assembler source as it
// would without us.
std::string basicViewCommand(const std::string& programFolder);

}  // namespace du
