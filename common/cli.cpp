/*
 * Implements the suite's shared command-line handling. Info options (--help, --version) are
 * answered first, then unknown options are refused with the usage text and kExitUsage on the error
 * stream. unknownWindowOption screens the arguments that Qt's application object also parses,
 * preparePrivateRuntimeDir sets XDG_RUNTIME_DIR before Qt starts, and diagnosticLine formats
 * file:line messages. The functions share no state; only preparePrivateRuntimeDir changes the
 * process, through its environment.
 */
#include "common/cli.h"

#include <algorithm>
#include <set>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ostream>

namespace ky {

const char* suiteVersion() { return KY_SUITE_VERSION; }

InfoOption infoOptionOf(const std::vector<std::string>& args) {
  for (const std::string& a : args) {
    // Scanning stops at "--", so a "--help" after it stays an operand; the first word found wins,
    // so {"--version", "-h"} gives Version.
    if (a == "--") break;
    if (a == "--help" || a == "-h") return InfoOption::Help;
    if (a == "--version") return InfoOption::Version;
  }
  return InfoOption::None;
}

std::optional<int> answerInfoOption(const std::vector<std::string>& args, const ProgramHelp& help,
                                    std::ostream& out) {
  switch (infoOptionOf(args)) {
    case InfoOption::Help: out << help.text; break;
    case InfoOption::Version: out << help.name << " (Ky suite) " << suiteVersion() << '\n'; break;
    case InfoOption::None: return std::nullopt;
  }
  // Flushed so the text is out before the caller exits with the returned 0.
  out.flush();
  return 0;
}

int refuseOption(const std::string& option, const ProgramHelp& help, std::ostream& err) {
  err << help.name << ": unknown option " << option << '\n' << help.text;
  return kExitUsage;
}

std::string unknownWindowOption(const std::vector<std::string>& args, const std::vector<std::string>& own) {
  // QGuiApplication's and QApplication's options, with X11's; Qt also reads them with two dashes.
  // clang-format off
  static const std::set<std::string> withValue = {
      "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon",
      "qwindowtitle", "session", "display", "geometry", "style", "stylesheet", "title", "name", "fn", "font",
      "bg", "background", "fg", "foreground", "btn", "button", "visual", "ncols", "cmap", "im", "inputstyle"};
  // clang-format on
  // clang-format off
  static const std::set<std::string> flags = {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability",
                                              "qmljsdebugger"};
  // clang-format on
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--") break;
    // A lone "-" and any word without a leading dash are operands; names in `own` are matched
    // whole, before any dash is stripped.
    if (a.size() < 2 || a[0] != '-') continue;
    if (std::find(own.begin(), own.end(), a) != own.end()) continue;
    // One or two leading dashes are dropped and any "=value" is cut off, so "--style=fusion" gives
    // "style" with its value attached.
    std::string word = a.substr(a[1] == '-' ? 2 : 1);
    const size_t equals = word.find('=');
    const bool valueAttached = equals != std::string::npos;
    word = word.substr(0, equals);
    if (withValue.count(word)) {
      // A value option without "=" takes the next argument too, so in "-platform offscreen" the
      // word "offscreen" is never judged.
      if (!valueAttached) ++i;
      continue;
    }
    if (!flags.count(word)) return a;
  }
  return {};
}

std::optional<int> answerNameCommandLine(const std::vector<std::string>& args, const ProgramHelp& help,
                                         std::ostream& out, std::ostream& err) {
  if (auto code = answerInfoOption(args, help, out)) return code;
  if (args.empty()) {
    err << help.text;
    return kExitUsage;
  }
  // Info options are answered before this check even when args[0] is a name; a lone "-" counts as
  // a name.
  if (args[0].size() > 1 && args[0][0] == '-') return refuseOption(args[0], help, err);
  return std::nullopt;
}

void preparePrivateRuntimeDir() {
  if (const char* set = std::getenv("XDG_RUNTIME_DIR"); set && *set) return;
  const char* tmp = std::getenv("TMPDIR");
  const passwd* pw = getpwuid(getuid());
  // Falls back to the numeric uid when no passwd entry names the user.
  std::string user = pw && pw->pw_name ? pw->pw_name : std::to_string(getuid());
  std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/runtime-" + user;
  // The result is not checked here, because the lstat test below decides the outcome whether the
  // folder was just made or already existed.
  mkdir(dir.c_str(), 0700);
  struct stat st {};
  // lstat does not follow links, so a symlink fails S_ISDIR; the folder must also belong to this
  // user and have no group or other permission bits set.
  if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
      (st.st_mode & 077) != 0)
    return;
  setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
}

std::string diagnosticLine(const std::string& file, int line, const std::string& text,
                           const std::string& kind) {
  // A line of 0 or less omits the number: ("A.BAS", 12, "x") gives "A.BAS:12: error: x", and
  // ("A.BAS", 0, "x") gives "A.BAS: error: x".
  std::string where = line > 0 ? file + ":" + std::to_string(line) : file;
  return where + ": " + kind + ": " + text;
}

}  // namespace ky
