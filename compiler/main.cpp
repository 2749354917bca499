// Ky_DOD16 NAME [/R|/E]: compiles NAME.bas into NAME.SRC; the status lines go to standard output.
#include <iostream>

#include "common/cli.h"
#include "common/paths.h"
#include "compiler/core/driver.h"

namespace {

// The text answered for --help and shown when an option is refused. /E and /R start with '/', so
// the dash check in main lets them through to compileProgram.
const ky::ProgramHelp kHelp = {
    "Ky_DOD16",
    "usage: Ky_DOD16 NAME [/E|/R]\n"
    "Compiles the BASIC program NAME.bas into NAME.SRC (assembler text) beside it, with NAME.ERR,\n"
    "NAME.DBG and NAME.tds, and writes the exit code (0, 1 or 44) into $$$RES.TC$ in the current\n"
    "folder.\n"
    "Without NAME it asks for the name on standard input.\n"
    "options:\n"
    "  /E          as the build chain calls it: status lines, NAME.ERR always written\n"
    "  /R          no status lines\n"
    "  --help      this text\n"
    "  --version   the version\n"
    "exit codes:\n"
    "  0   compiled\n"
    "  1   errors: NAME.ERR names the first one as NAME.BAS (LINE): ERROR: text\n"
    "  2   wrong command line\n"
    "  44  NAME.bas not found\n"};

}  // namespace

int main(int argc, char** argv) {
  ky::compiler::Invocation call;
  call.args.assign(argv + 1, argv + argc);
  // Info options are answered before any other check, and their result becomes the exit code.
  if (auto code = ky::answerInfoOption(call.args, kHelp, std::cout)) return *code;
  for (const std::string& a : call.args)
    if (a.size() > 1 && a[0] == '-') return ky::refuseOption(a, kHelp, std::cerr);
  call.programDir = ky::programFolder();
  call.input = &std::cin;
  call.console = &std::cout;
  call.errors = &std::cerr;
  // The program folder and the three streams are set before compileProgram, whose result becomes
  // the exit code.
  return ky::compiler::compileProgram(call);
}
