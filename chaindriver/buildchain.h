// The build chain shared by the chain driver Ky_BAS and the editor Ky_Tav: compiler, pager and
// assembler started one after another from the program folder, each awaited, and the error file
// base + ".ERR" read after each of them. No widgets here: the caller hands in its own event
// processing (the pump) so that its window stays alive while a tool runs.
//
// Typical use (the chain driver):
//
//   ky::BuildChain chain(ky::programFolder());
//   chain.setPump([] { QCoreApplication::processEvents(); });
//   ky::BuildResult r = chain.run(argument);            // all three steps
//   if (r.startFailed()) ...  "Error in ShellExecute!" + " error " + r.startCode
//   if (r.failed) ...          show r.errorFileLines()
//
// The editor picks its steps (no pager for an 18-series device) and reads each step's result:
//
//   chain.run(mainFile, {ky::BuildStep::Compiler, ky::BuildStep::Assembler});
//   r.steps.back().check.errorLine   -> the line to put the caret on
//
// and builds its single steps from the parts: deleteErrorFile, inputExists, runStep.
//
// Tools get their arguments as arguments (never through a shell), so a name with blanks reaches
// them whole and needs no quotes. Our own current folder never changes: each tool is started
// with the program folder as its current folder.
#pragma once
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace ky {

enum class BuildStep { Compiler, Pager, Assembler };

// What the chain knows about a step: its executable in the program folder, the module name the
// error check reports, and the file the step reads (base + extension). Module names and quiet
// are those of a full build; the editor's single steps are never quiet and say "Page-Modul".
struct StepInfo {
  BuildStep step;
  const char* tool;            // "Ky_DOD16", found without regard to case
  const char* module;          // "Compiler-Modul" ...
  const char* inputExtension;  // ".bas" or ".SRC"
  bool quiet;                  // whether a caller shows "no errors found" after this step
};

const StepInfo& stepInfo(BuildStep step);

// What a build makes beside the source, besides NAME.SRC and NAME.ERR.
inline const std::vector<const char*> kBuildOutputs = {".HEX", ".OBJ", ".LST", ".COD"};

inline const std::vector<BuildStep> kFullBuild = {BuildStep::Compiler, BuildStep::Pager,
                                                  BuildStep::Assembler};

// Outcome of `CheckError`: the error file as read, and what it says.
struct ErrorCheck {
  bool failed = false;             // an "ERROR:" line, or the file stayed unreadable
  bool readable = true;            // false when every try within the six ticks failed
  int errorLine = 0;               // the number between "(" and ")" of the last "ERROR:" line
  std::string errorText;           // that line
  std::string usingLine;           // the last line containing "Using" ("" when none)
  std::vector<std::string> lines;  // the whole file (CP1252 bytes)
};

// How the wait for a tool's process ended.
enum class ToolEnd {
  NotStarted,  // the start failed (start code below 32)
  Ended,       // the process ended by itself; its error file tells how the step went
  Crashed,     // killed by a signal: it may not have written its error file
  TimedOut,    // outlived the tool timeout and was terminated
  Stopped,     // stop() was called while it ran; it was terminated
};

struct StepResult {
  BuildStep step = BuildStep::Compiler;
  int startCode = 0;  // as ky::startProcess gives it; below 32 the start failed
  ToolEnd end = ToolEnd::NotStarted;
  int exitStatus = -1;  // when the process ended by itself
  ErrorCheck check;     // the error file after the step
  // A step fails on an "ERROR:" line, but also when its tool did not run to its end or said so by
  // its exit code (a full disk leaves a cut output and an empty error file): the next tool would
  // otherwise work on output that is missing, cut or left over from an earlier build.
  bool failed() const { return check.failed || end != ToolEnd::Ended || exitStatus != 0; }
};

struct BuildResult {
  std::string base;               // the base name the tools got (absolute)
  bool sourceMissing = false;     // the first step's input could not be opened; nothing ran
  int startCode = 0;              // of the last start; 0 when nothing was started
  bool failed = true;             // the chain's result: false only when every step passed
  std::vector<StepResult> steps;  // the steps that ran, in order; the last one decided
  bool startFailed() const { return startCode < 32; }
  // The error file as it is on disk now (empty when there is none), as shown to the user.
  std::vector<std::string> errorFileLines() const;
};

class BuildChain {
 public:
  static constexpr int kErrorFileTicks = 6;
  static constexpr std::chrono::milliseconds kDefaultTick{1000};
  static constexpr std::chrono::minutes kDefaultToolTimeout{5};

  // `programFolder` holds the tools; it is every tool's current folder.
  explicit BuildChain(std::string programFolder);

  // Called often while a tool runs and while the error file is retried.
  void setPump(std::function<void()> pump) { m_pump = std::move(pump); }
  // Waits one tick of the error-file retry. Default: the tick interval, pumping meanwhile.
  void setTick(std::function<void()> tick) { m_tick = std::move(tick); }
  void setTickInterval(std::chrono::milliseconds interval) { m_tickInterval = interval; }
  void setToolTimeout(std::chrono::milliseconds timeout) { m_toolTimeout = timeout; }
  // Ends the running tool and the chain (safe to call from the pump, e.g. a window's close).
  void stop() { m_stopRequested = true; }

  // The base name of a source name: "blink" and "blink.bas" both give "<current folder>/blink".
  // Relative names are taken from our current folder, since the tools run in the program folder.
  static std::string baseFor(const std::string& name);
  // The executable of a step: its name in the program folder, matched without regard to case.
  std::string toolPath(BuildStep step) const;
  // The arguments a step's tool gets: compiler base "/E", pager base, assembler base.
  static std::vector<std::string> arguments(BuildStep step, const std::string& base);
  // Whether base + the step's input extension can be opened (name matched without regard to case).
  static bool inputExists(BuildStep step, const std::string& base);
  static std::string errorFileName(const std::string& base);
  // Deletes base + ".ERR", so that an error file present after a step belongs to that step.
  static void deleteErrorFile(const std::string& base);

  // Starts the step's tool, waits for its end (bounded, pumping) and checks the error file.
  // Does not delete the error file first; a failed start still checks it.
  StepResult runStep(BuildStep step, const std::string& base);

  // Reads base + ".ERR": a missing file is created empty; while opening fails it is retried for
  // at most six ticks; the last "ERROR:" line decides.
  ErrorCheck CheckError(const std::string& base);

  // A whole build: base derived, error file deleted, the first step's input checked, then the
  // steps in order while none has failed. `steps` names at least one step. A failed build
  // removes what an earlier build left of this source (kBuildOutputs), so that no old program
  // is taken for this one.
  BuildResult run(const std::string& name, const std::vector<BuildStep>& steps = kFullBuild);

 private:
  ToolEnd awaitTool(pid_t pid, int& exitStatus);
  void pump() const;
  void waitOneTick() const;

  std::string m_programFolder;
  std::function<void()> m_pump;
  std::function<void()> m_tick;
  std::chrono::milliseconds m_tickInterval = kDefaultTick;
  std::chrono::milliseconds m_toolTimeout = kDefaultToolTimeout;
  std::atomic<bool> m_stopRequested = false;
};

// "Error in ShellExecute! error 2": what a caller shows when a start failed.
std::string startFailureMessage(int startCode);

}  // namespace ky
