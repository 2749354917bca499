// Di_REZOR --console: commands on standard input in the manner of gdb's batch mode, one line of
// output per answer, errors on standard error.
#pragma once
#include <chrono>
#include <iosfwd>
#include <string>

#include "hosttools/debugger/session.h"

namespace ky::host {

enum DebugExit {
  kDebugDone = 0,
  kDebugLink = 1,  // the chip stopped answering as the protocol says: a lost byte, the cable
  kDebugUsage = 2,
  kDebugFile = 3,  // no listing, or a program built without $DEBUG
  kDebugPort = 4,
  kDebugNoChip = 5,   // nothing answered at the start
  kDebugRefused = 6,  // a command was refused (an unknown name, a line past the program ...)
};

// "line 12 (0026h): LET X = 5", with the include file's name when not the main file.
std::string placeText(const DebugProgram& program, const Statement& st);
// "0026h"
std::string addressText(unsigned address);
// What a link fault means for the user, naming the command that failed.
std::string linkFaultText(LinkStatus status, const std::string& what, const std::string& heard);
// A variable, or one of its elements: "XA(2)" -> XA and 2; false (and `error` said) when the
// program has no such name or the index lies outside the array.
bool findVariable(const DebugProgram& program, const std::string& text, const Variable*& v, int& index,
                  std::string& error);

// Runs commands until `quit` or the end of the input; the exit code as above.
int runConsoleCommands(const DebugProgram& program, DebugSession& session, std::istream& in,
                       std::ostream& out, std::ostream& err, std::chrono::milliseconds runWithin);

}  // namespace ky::host
