/*
 * Console side of Ky_BAS. parseCommandLine turns the arguments into DriverOptions, windowPossible
 * tells main whether a window may be opened, and runConsole runs the BuildChain and writes its
 * messages to a stream. On failure, chainProblems adds lines for what the error file cannot tell.
 * consoleErrorLines rewrites the compiler's error-file lines, taken apart by splitErrorFileLine,
 * into the FILE:LINE: kind: text form, converting each line with cp1252ToUtf8.
 */
#include "chaindriver/driver.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <ostream>

#include "common/paths.h"
#include "common/textfile.h"

namespace ky {

namespace {

std::string envOrEmpty(const char* name) {
  const char* v = std::getenv(name);
  // An unset variable and an empty one both give "".
  return v ? v : "";
}

// "offscreen:fontengine=freetype" names the platform "offscreen".
std::string platformName(const std::string& qpa) { return qpa.substr(0, qpa.find(':')); }

std::string toolEndText(const StepResult& step) {
  const std::string tool = stepInfo(step.step).tool;
  switch (step.end) {
    case ToolEnd::Crashed: return tool + " ended abnormally (status " + std::to_string(step.exitStatus) + ")";
    case ToolEnd::TimedOut: return tool + " did not end in time and was stopped";
    case ToolEnd::Stopped: return tool + " was stopped";
    case ToolEnd::NotStarted: return tool + " could not be started";
    // Ended yields "", which tells callers that there is nothing to add about how the tool ended.
    case ToolEnd::Ended: break;
  }
  return {};
}

// One line of an error file, "BLINK.BAS (7): ERROR: '=' expected", taken apart.
struct ErrorFileLine {
  std::string file;
  int line = 0;
  std::string kind;  // "error" or "warning"; "" when the line is not in that form
  std::string text;
};

ErrorFileLine splitErrorFileLine(const std::string& l) {
  ErrorFileLine e;
  for (const char* kind : {"ERROR", "WARNING"}) {
    size_t close = l.find("): " + std::string(kind) + ":");
    size_t open = close == std::string::npos ? close : l.rfind(" (", close);
    if (open == std::string::npos) continue;
    const std::string number = l.substr(open + 2, close - open - 2);
    // At most nine digits keeps stoi within int; an empty or non-digit number rejects this kind,
    // and if both kinds fail, kind stays "" and the caller keeps the line as it is.
    if (number.empty() || number.size() > 9 || number.find_first_not_of("0123456789") != std::string::npos)
      continue;
    e.file = l.substr(0, open);
    e.line = std::stoi(number);
    e.kind = kind[0] == 'E' ? "error" : "warning";
    // The offset skips "): " (3 characters) plus the kind and its colon, e.g. 9 characters in all
    // for ERROR.
    e.text = l.substr(close + 3 + std::string(kind).size() + 1);
    // If the text is all blanks, find_first_not_of gives npos, min clamps it to the size, and the
    // text becomes empty.
    e.text.erase(0, std::min(e.text.find_first_not_of(' '), e.text.size()));
    break;
  }
  return e;
}

// A lone "-" is not an option, so it can be used as a name.
bool looksLikeOption(const std::string& a) { return a.size() > 1 && a[0] == '-'; }

}  // namespace

const ProgramHelp kHelp = {
    "Ky_BAS",
    "usage: Ky_BAS [--console] [--] NAME[.bas]\n"
    "Builds NAME.bas with the compiler, the pager and the assembler of the program folder into\n"
    "NAME.SRC, NAME.HEX and NAME.OBJ beside it. Without a display it works in the console.\n"
    "options:\n"
    "  --console   no window: messages and errors on the terminal\n"
    "  --          ends the options (for a name that begins with \"-\")\n"
    "  --help      this text\n"
    "  --version   the version\n"
    "exit codes:\n"
    "  0  built; the last line names the HEX file and its size in words\n"
    "  1  not built: the errors are shown as FILE:LINE: error: text\n"
    "  2  wrong command line\n"};

DriverOptions parseCommandLine(const std::vector<std::string>& args) {
  // Example: {"--console", "-x", "a", "b"} gives console true, unknownOption "-x" and name "a";
  // "b" is ignored, and after "--" every argument is a name candidate.
  DriverOptions o;
  bool optionsEnded = false;
  for (const std::string& a : args) {
    if (!optionsEnded && a == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && a == "--console") {
      o.console = true;
    } else if (!optionsEnded && looksLikeOption(a)) {
      if (o.unknownOption.empty()) o.unknownOption = a;
    } else if (!o.nameGiven) {
      o.name = a;
      o.nameGiven = true;
    }
  }
  return o;
}

DisplayEnvironment DisplayEnvironment::current() {
  return {envOrEmpty("DISPLAY"), envOrEmpty("WAYLAND_DISPLAY"), envOrEmpty("QT_QPA_PLATFORM")};
}

bool windowPossible(const DisplayEnvironment& env) {
  // Only the part before ':' counts. offscreen and minimal mean no window; any other named
  // platform except xcb and wayland means a window even without a display, e.g. "vnc". xcb,
  // wayland or no platform depend on DISPLAY or WAYLAND_DISPLAY.
  const std::string platform = platformName(env.qpaPlatform);
  if (platform == "offscreen" || platform == "minimal") return false;
  if (!platform.empty() && platform != "xcb" && platform != "wayland") return true;
  return !env.display.empty() || !env.waylandDisplay.empty();
}

std::vector<std::string> chainProblems(const BuildResult& result) {
  std::vector<std::string> problems;
  if (result.sourceMissing) {
    // The missing source is reported in one of three ways: no name, an entry that exists but is
    // not a plain file, or a file that cannot be opened.
    const std::string source = resolveFile(result.base + ".bas");
    std::error_code ec;
    problems.push_back(result.base.empty()                   ? std::string("no source named; ") + kUsage
                       : std::filesystem::exists(source, ec) ? source + " is not a plain file"
                                                             : "cannot open " + result.base + ".bas");
  }
  if (result.steps.empty()) return problems;
  // Only the last step is looked at, because run stops at the first failing step.
  const StepResult& last = result.steps.back();
  if (std::string text = toolEndText(last); !text.empty()) problems.push_back(text);
  // A nonzero exit code is reported only when the tool ended by itself and the error file names no
  // error, so the error file's own message is not repeated.
  if (last.end == ToolEnd::Ended && last.exitStatus != 0 && !last.check.failed)
    problems.push_back(std::string(stepInfo(last.step).tool) + " failed (exit code " +
                       std::to_string(last.exitStatus) + ") without naming an error");
  if (!last.check.readable) problems.push_back("cannot read " + BuildChain::errorFileName(result.base));
  return problems;
}

// Worked example: "BLINK.BAS (7): ERROR: '=' expected" for the source /w/blink.bas gives
// "/w/blink.bas:7: error: '=' expected"; an include's name stays as the compiler wrote it.
std::vector<std::string> consoleErrorLines(const BuildResult& result) {
  std::vector<std::string> out;
  if (result.steps.empty()) return out;
  // Only a failed compiler step's error and warning lines are rewritten; for the other steps those
  // lines are dropped, while lines of no known form are kept for every step.
  const bool compiler = result.steps.back().step == BuildStep::Compiler;
  const std::string source = resolveFile(result.base + stepInfo(BuildStep::Compiler).inputExtension);
  const std::string shown = fileNamePart(result.base) + ".BAS";
  for (const std::string& line : result.errorFileLines()) {
    ErrorFileLine e = splitErrorFileLine(line);
    if (e.kind.empty()) {
      out.push_back(cp1252ToUtf8(line));
    } else if (compiler) {
      // The comparison ignores case, so a line naming the main source gets the absolute path on
      // disk, while an include keeps the name the compiler wrote.
      std::string file = iequals(fileNamePart(e.file), shown) ? source : e.file;
      out.push_back(diagnosticLine(cp1252ToUtf8(file), e.line, cp1252ToUtf8(e.text), e.kind));
    }
  }
  return out;
}

int runConsole(BuildChain& chain, const DriverOptions& options, std::ostream& err) {
  // Without a name, the help text goes to err and the usage exit code is returned.
  if (!options.nameGiven) {
    err << kHelp.text;
    return kExitUsage;
  }
  // The outputs go beside the source: in a folder the user cannot write (a shipped example in the
  // installed tree) the compiler would fail late and obscurely, so say so before anything runs.
  const std::string base = BuildChain::baseFor(options.name);
  const std::string folder = folderOf(base);
  // The check runs only when the source exists, so a missing source is still reported by the chain
  // in its own words.
  if (!folder.empty() && BuildChain::inputExists(BuildStep::Compiler, base) &&
      ::access(folder.c_str(), W_OK) != 0) {
    const std::string name = fileNamePart(base);
    err << "Ky_BAS: cannot write in " << folder << ", where " << name << ".SRC, " << name << ".HEX and "
        << name << ".OBJ would go: copy " << fileNamePart(resolveFile(base + ".bas"))
        << " to a folder of yours and build the copy\n";
    return kExitFailed;
  }
  BuildResult result = chain.run(options.name);
  // Nothing was started when the source is missing: its own line says so.
  if (!result.steps.empty() && result.startFailed()) err << startFailureMessage(result.startCode) << '\n';
  if (!result.failed) return kExitBuilt;
  // The chain's own problems come first, then the error-file lines.
  for (const std::string& p : chainProblems(result)) err << "Ky_BAS: " << p << '\n';
  for (const std::string& line : consoleErrorLines(result)) err << line << '\n';
  return kExitFailed;
}

}  // namespace ky
