// Zar7Adoz: the 7-segment pattern designer.
#include "utilities/forms/app.h"
#include "utilities/forms/zar7adozform.h"

namespace {
// Name and text for runUtility; when an option has no value, parseUtilityOptions prints this name
// and then this text.
const ky::ProgramHelp kHelp{"Zar7Adoz",
                            "usage: Zar7Adoz [--lang EN|DE]\n"
                            "Designs 7-segment patterns (0-9, A-F and own symbols) for a chosen wiring\n"
                            "and writes them as a LOOKUP line or DATA lines.\n"
                            "  --lang EN|DE   language of the window (default: the editor's setting)\n"
                            "  --help, --version\n"
                            "exit codes: 0 done, 2 wrong command line\n"};
}

int main(int argc, char** argv) {
  using namespace ky::utilities;
  // false makes parseUtilityOptions refuse --output, so the options hold only a language and the
  // factory ignores them.
  return runUtility(argc, argv, kHelp, false,
                    [](Language l, const UtilityOptions&) { return std::make_unique<Zar7AdozForm>(l); });
}
