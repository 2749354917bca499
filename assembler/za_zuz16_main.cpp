/*
 * Entry point of the assembler program. It checks the command line against the help text and, when
 * no exit code comes back from that check, assembles NAME.SRC through runAssembler.
 */
#include <iostream>
#include <string>
#include <vector>

#include "assembler/za_zuz16.h"
#include "common/cli.h"
#include "common/paths.h"

namespace {

const ky::ProgramHelp kHelp = {
    "Za_ZUZ16",
    "usage: Za_ZUZ16 NAME\n"
    "Assembles NAME.SRC into NAME.HEX, NAME.OBJ and NAME.LST beside it (NAME without extension,\n"
    "as the compiler's NAME.SRC is named; a folder may stand in front). The device comes from\n"
    "the DEVICE line; Ky_DOD16.PIC in the program folder gives its memory.\n"
    "options:\n"
    "  --help      this text\n"
    "  --version   the version\n"
    "exit codes:\n"
    "  0  assembled; the last line names the HEX file, its words of the part's program memory\n"
    "     and the RAM the compiler took: NAME.HEX: 420 of 8192 words (5 %), RAM 37 of 368 bytes\n"
    "  1  errors: listed in NAME.ERR and on standard error as NAME.SRC:LINE: error: text\n"
    "  2  wrong command line\n"};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (auto code = ky::answerNameCommandLine(args, kHelp, std::cout, std::cerr)) return *code;
  // Passes the first argument as NAME with the program folder; runAssembler's default file system
  // is the disk, and its return is the exit status.
  return za::runAssembler(args[0], ky::programFolder());
}
