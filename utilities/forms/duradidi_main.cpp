// DuraDidi: the timing calculator.
#include "utilities/forms/app.h"
#include "utilities/forms/duradidiform.h"

namespace {
// The help text that option parsing prints for --help.
const ky::ProgramHelp kHelp{"DuraDidi",
                            "usage: DuraDidi [--lang EN|DE]\n"
                            "Shows for a crystal the counts the compiler loads for WAIT, DELAY, CLOCK,\n"
                            "CLOCK1, the UART, SERIN/SEROUT, PULSOUT and SOUND, with the real times.\n"
                            "  --lang EN|DE   language of the window (default: the editor's setting)\n"
                            "  --help, --version\n"
                            "exit codes: 0 done, 2 wrong command line\n"};
}

int main(int argc, char** argv) {
  using namespace ky::utilities;
  // `false`: DuraDidi takes no --output, so that option is refused as unknown. The language comes
  // from runUtility, and the parsed options are not used by the form.
  return runUtility(argc, argv, kHelp, false,
                    [](Language l, const UtilityOptions&) { return std::make_unique<DuraDidiForm>(l); });
}
