// The compiler's top level: command line, both passes, the end of the compilation and the result
// file. Reads like the pipeline it runs.
#pragma once
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "common/filesystem.h"

namespace ky::compiler {

struct CompilerState;

constexpr const char* kResultFile = "$$$RES.TC$";
constexpr int kResultOk = 0;
constexpr int kResultSourceMissing = 44;
constexpr int kResultError = 1;

struct Invocation {
  std::vector<std::string> args;  // the command-line arguments after the program name
  std::string programDir;         // folder of the executable and its data files
  std::istream* input = nullptr;  // where the name is read when no argument is given
  std::ostream* console = nullptr;
  ky::FileSystem* files = nullptr;  // null: the disk
  // Sees the state once the compilation has ended: the language server reads names and pages.
  std::function<void(const CompilerState&)> inspect = nullptr;
  // Sees the state after each physical line is counted, in both passes.
  std::function<void(const CompilerState&)> lineCounted = nullptr;
  // Where a compilation run alone (not /E, as the chain runs it) prints its error as
  // FILE:LINE: error: text, and where a file that could not be written is named.
  std::ostream* errors = nullptr;
};

// One compilation; returns what it wrote into the result file (0, 44 or 1).
int compileProgram(const Invocation& call);

}  // namespace ky::compiler
