// --help and --version, answered alike by every program of the suite before it does anything
// else, so that neither word is ever taken for a file name.
#pragma once
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace ky {

// "0.1": the suite's version, the same for all its programs.
const char* suiteVersion();

// What --help prints: the usage line(s), then the options and the exit codes.
struct ProgramHelp {
  const char* name;  // "Za_ZUZ16"
  const char* text;  // "usage: Za_ZUZ16 NAME\n..." ending in a newline
};

enum class InfoOption { None, Help, Version };

// The first of --help, -h, --version among `args` before a "--" that ends the options.
InfoOption infoOptionOf(const std::vector<std::string>& args);

// Prints the help text or "NAME (Ky suite) VERSION" to `out` and gives the exit code 0, or gives
// nothing when `args` ask for neither.
std::optional<int> answerInfoOption(const std::vector<std::string>& args, const ProgramHelp& help,
                                    std::ostream& out);

// "Za_ZUZ16: unknown option --x" and the usage, for an argument that looks like an option the
// program does not know; the exit code of a wrong command line.
constexpr int kExitUsage = 2;
int refuseOption(const std::string& option, const ProgramHelp& help, std::ostream& err);

// The first argument before "--" that looks like an option but is neither one of Qt's own
// (-platform offscreen, -style=fusion, --reverse ...: QApplication takes those from the same line)
// nor one of `own`; "" when there is none. Decided before any window is asked for.
std::string unknownWindowOption(const std::vector<std::string>& args,
                                const std::vector<std::string>& own = {});

// For the tools that take one NAME: answers --help and --version, refuses a missing name and an
// unknown option (with the usage on `err`) and gives the exit code; nothing when args[0] is the
// name to work on.
std::optional<int> answerNameCommandLine(const std::vector<std::string>& args, const ProgramHelp& help,
                                         std::ostream& out, std::ostream& err);

// Qt warns on every start where XDG_RUNTIME_DIR is unset (a console without a login session, a
// container, a build running tests) and then falls back to TMPDIR/runtime-USER. Naming that
// private folder ourselves, created 0700 when absent, keeps the behaviour and drops the noise.
// A folder of that name that is not ours and private is left to Qt to complain about.
void preparePrivateRuntimeDir();

// "prog.SRC:12: error: text" (without ":12" for line 0): the form editors and terminals turn
// into a link to the line. `text` is UTF-8; `kind` is "error" or "warning".
std::string diagnosticLine(const std::string& file, int line, const std::string& text,
                           const std::string& kind = "error");

}  // namespace ky
