// Ky_BAS without its window: the command line, the choice between window and console, and the
// console run (same chain; the error file goes to standard error; exit code 0 or 1).
#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "chaindriver/buildchain.h"
#include "common/cli.h"

namespace ky {

inline constexpr const char* kUsage = "usage: Ky_BAS [--console] NAME[.bas]";

// What --help prints (usage, options, exit codes).
extern const ProgramHelp kHelp;

struct DriverOptions {
  bool console = false;  // "--console" given
  std::string name;      // the source name, unchanged ("" when none was given)
  bool nameGiven = false;
  std::string unknownOption;  // the first option Ky_BAS does not know ("" when none)
};

// Ky_BAS [--console] [--] NAME[.bas]; the first argument that is not an option is the name.
DriverOptions parseCommandLine(const std::vector<std::string>& args);

// The environment that decides whether a window can be shown.
struct DisplayEnvironment {
  std::string display;         // DISPLAY
  std::string waylandDisplay;  // WAYLAND_DISPLAY
  std::string qpaPlatform;     // QT_QPA_PLATFORM
  static DisplayEnvironment current();
};

// A window makes sense only where someone can see it and click "ok": with a display, or with a
// platform that shows one (e.g. vnc). The offscreen and minimal platforms draw nowhere.
bool windowPossible(const DisplayEnvironment& env);

// Exit code of a run: 0 when the build passed, 1 otherwise.
constexpr int kExitBuilt = 0;
constexpr int kExitFailed = 1;

// Lines the driver adds to what the error file says, for failures the file cannot tell
// (a tool that timed out, crashed or was stopped; an error file nobody could read).
std::vector<std::string> chainProblems(const BuildResult& result);

// What the console shows of the failed step's error file: "FILE (LINE): ERROR: text" and
// "... WARNING: ..." lines as "FILE:LINE: error: text" (a compiler error names the BASIC source
// as it lies on disk, or the include file it is in), other lines as they are. The errors of
// Ve_DIVI0 and Za_ZUZ16 are left out: those tools print them in that form themselves.
std::vector<std::string> consoleErrorLines(const BuildResult& result);

// The chain in console mode: messages and, on failure, the errors to `err` (as UTF-8).
int runConsole(BuildChain& chain, const DriverOptions& options, std::ostream& err);

}  // namespace ky
