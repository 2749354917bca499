// VerEzov: the LCD character designer.
#include "utilities/forms/app.h"
#include "utilities/forms/verezovform.h"

namespace {
// Name and text for runUtility; when an option has no value, parseUtilityOptions prints this name
// and then this text on err.
const ky::ProgramHelp kHelp{"VerEzov",
                            "usage: VerEzov [--lang EN|DE] [--output FILE]\n"
                            "Designs up to eight LCD characters (5x8, or four in 5x10) and writes the\n"
                            "VEREZOV and LCDWRITE lines that load and show them.\n"
                            "  --lang EN|DE   language of the window (default: the editor's setting)\n"
                            "  --output FILE  'Insert' writes the lines to FILE and closes the window\n"
                            "  --help, --version\n"
                            "exit codes: 0 done, 2 wrong command line\n"};
}

int main(int argc, char** argv) {
  using namespace ky::utilities;
  // true lets --output through parseUtilityOptions; the factory gets the chosen language and the
  // parsed options.
  return runUtility(argc, argv, kHelp, true, [](Language l, const UtilityOptions& o) {
    // An empty output string gives a form without the Insert button, since VerEzovForm hides it
    // when the file name is empty.
    return std::make_unique<VerEzovForm>(l, QString::fromStdString(o.output));
  });
}
