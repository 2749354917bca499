// Ky_BAS: builds one BASIC source through compiler, pager and assembler.
#include <iostream>
#include <string>
#include <vector>

#include "chaindriver/driver.h"
#include "common/paths.h"

#ifdef KY_BAS_WITH_WINDOW
#include <QApplication>

#include "chaindriver/tky_bas.h"

static int runWindow(int argc, char** argv, const ky::DriverOptions& options) {
  // Called before QApplication is constructed.
  ky::preparePrivateRuntimeDir();
  QApplication app(argc, argv);
  TKy_BAS form(ky::programFolder(), options);
  form.show();
  app.exec();
  // The result is the form's exit code, not that of app.exec(), so a window closed before the
  // chain ran yields kExitFailed.
  return form.exitCode();
}
#endif

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Info options are answered before any other parsing, and their code is returned at once.
  if (auto code = ky::answerInfoOption(args, ky::kHelp, std::cout)) return *code;
  ky::DriverOptions options = ky::parseCommandLine(args);
  if (!options.unknownOption.empty()) return ky::refuseOption(options.unknownOption, ky::kHelp, std::cerr);
#ifdef KY_BAS_WITH_WINDOW
  // The window is used only without --console and where windowPossible allows it; otherwise, and
  // in builds without window support, the console path runs.
  if (!options.console && ky::windowPossible(ky::DisplayEnvironment::current()))
    return runWindow(argc, argv, options);
#endif
  ky::BuildChain chain(ky::programFolder());
  return ky::runConsole(chain, options, std::cerr);
}
