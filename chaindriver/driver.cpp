#include "chaindriver/driver.h"

#include <cstdlib>
#include <ostream>

#include "common/textfile.h"

namespace ky {

namespace {

std::string envOrEmpty(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// "offscreen:fontengine=freetype" names the platform "offscreen".
std::string platformName(const std::string& qpa) {
  return qpa.substr(0, qpa.find(':'));
}

std::string toolEndText(const StepResult& step) {
  const std::string tool = stepInfo(step.step).tool;
  switch (step.end) {
    case ToolEnd::Crashed:
      return tool + " ended abnormally (status " + std::to_string(step.exitStatus) + ")";
    case ToolEnd::TimedOut: return tool + " did not end in time and was stopped";
    case ToolEnd::Stopped: return tool + " was stopped";
    case ToolEnd::NotStarted: return tool + " could not be started";
    case ToolEnd::Ended: break;
  }
  return {};
}

}  // namespace

DriverOptions parseCommandLine(const std::vector<std::string>& args) {
  DriverOptions o;
  bool optionsEnded = false;
  for (const std::string& a : args) {
    if (!optionsEnded && a == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && a == "--console") {
      o.console = true;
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
  const std::string platform = platformName(env.qpaPlatform);
  if (platform == "offscreen" || platform == "minimal") return false;
  if (!platform.empty() && platform != "xcb" && platform != "wayland") return true;
  return !env.display.empty() || !env.waylandDisplay.empty();
}

std::vector<std::string> chainProblems(const BuildResult& result) {
  std::vector<std::string> problems;
  if (result.sourceMissing) {
    problems.push_back(result.base.empty() ? std::string("no source named; ") + kUsage
                                           : "cannot open " + result.base + ".bas");
  }
  if (result.steps.empty()) return problems;
  const StepResult& last = result.steps.back();
  if (std::string text = toolEndText(last); !text.empty()) problems.push_back(text);
  if (!last.check.readable)
    problems.push_back("cannot read " + BuildChain::errorFileName(result.base));
  return problems;
}

int runConsole(BuildChain& chain, const DriverOptions& options, std::ostream& err) {
  if (!options.nameGiven) {
    err << kUsage << '\n';
    return kExitFailed;
  }
  BuildResult result = chain.run(options.name);
  if (result.startFailed()) err << startFailureMessage(result.startCode) << '\n';
  if (!result.failed) return kExitBuilt;
  for (const std::string& p : chainProblems(result)) err << "Ky_BAS: " << p << '\n';
  for (const std::string& line : result.errorFileLines()) err << cp1252ToUtf8(line) << '\n';
  return kExitFailed;
}

}  // namespace ky
