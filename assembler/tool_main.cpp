// The main of Za_ZUZ16 and of Ve_DIVI0: both take the name of a NAME.SRC and differ only in the
// step they run on it; the build compiles this file once per program, with KY_PAGER for the pager.
#include <iostream>
#include <string>
#include <vector>

#include "assembler/pager.h"
#include "assembler/za_zuz16.h"
#include "common/cli.h"
#include "common/paths.h"

namespace {

// One program of the pair: the help text the command-line check prints, and the step main runs
// with NAME, the program folder and the file system.
struct Tool {
  ky::ProgramHelp help;
  int (*run)(const std::string& nameArgument, const std::string& programFolder, ky::FileSystem& files);
};

const Tool kAssembler = {
    {"Za_ZUZ16",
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
     "  2  wrong command line\n"},
    za::runAssembler};

const Tool kPager = {
    {"Ve_DIVI0",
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
     "  2  wrong command line\n"},
    za::runPager};

#ifdef KY_PAGER
// KY_PAGER, defined only for the pager's build, picks which of the two entries main uses;
// everything else in this file is shared.
const Tool& kTool = kPager;
#else
const Tool& kTool = kAssembler;
#endif

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // When answerNameCommandLine returns a code (help, version or a wrong command line), main exits
  // with it; otherwise it goes on with the first argument as NAME.
  if (auto code = ky::answerNameCommandLine(args, kTool.help, std::cout, std::cerr)) return *code;
  // Runs the chosen step on the disk files; its return is the exit status the help text lists.
  return kTool.run(args[0], ky::programFolder(), ky::diskFiles());
}
