/*
 * Entry point of the pager program. It checks the command line against the help text and, when
 * nothing is left to answer, pages NAME.SRC through runPager.
 */
#include <iostream>
#include <string>
#include <vector>

#include "assembler/pager.h"
#include "common/cli.h"
#include "common/paths.h"

namespace {

const ky::ProgramHelp kHelp = {
    "Ve_DIVI0",
    "usage: Ve_DIVI0 NAME\n"
    "Pages NAME.SRC for a device with more than one program page: every goto and call to\n"
    "another page gets its page bits, and NAME.SRC is rewritten. Run it again and it starts from\n"
    "the compiler's text; on a one-page device it only checks that the program fits.\n"
    "options:\n"
    "  --help      this text\n"
    "  --version   the version\n"
    "exit codes:\n"
    "  0  paged (or nothing to do)\n"
    "  1  errors: listed in NAME.ERR and on standard error as NAME.SRC:LINE: error: text\n"
    "  2  wrong command line\n"};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (auto code = ky::answerNameCommandLine(args, kHelp, std::cout, std::cerr)) return *code;
  // Passes the first argument as NAME with the program folder; runPager's default file system is
  // the disk.
  return za::runPager(args[0], ky::programFolder());
}
