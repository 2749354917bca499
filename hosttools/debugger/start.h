// What both faces of Di_REZOR do first: the command line, the program's files, the port.
#pragma once
#include <chrono>
#include <string>
#include <vector>

#include "hosttools/debugger/program.h"

namespace ky::host {

struct DebugStart {
  std::string base;
  std::string port;
  bool portGiven = false;
  bool console = false;
  std::chrono::milliseconds connectWithin{5000};
  std::chrono::milliseconds runWithin{10000};
};

// False (the reason on standard error) for a wrong command line.
bool parseDebugArguments(const std::vector<std::string>& args, DebugStart& start);
// "Di_REZOR: ..." for a program that cannot be debugged; "" when it can.
std::string programFaultText(ProgramFault fault, const std::string& base);

}  // namespace ky::host
