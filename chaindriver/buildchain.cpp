/*
 * Runs a chosen list of build tools, one after another, on one source base. run derives an
 * absolute base, deletes the old error file, checks the first step's input, then calls runStep for
 * each step until one fails. runStep starts the tool in the program folder, waits for it with
 * awaitTool and reads base + ".ERR" through CheckError. The caller's pump and tick callbacks and
 * the atomic stop flag are the state that keeps these waits responsive and lets them end early. A
 * failed step ends the chain and removes the build outputs.
 */
#include "chaindriver/buildchain.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "common/errorfile.h"
#include "common/paths.h"
#include "common/process.h"
#include "common/textfile.h"

namespace ky {

namespace {

// stepInfo indexes this array by the enum's value, so the entries must stay in the order Compiler,
// Pager, Assembler.
constexpr std::array<StepInfo, 3> kSteps = {{
    {BuildStep::Compiler, "Ky_DOD16", "Compiler-Modul", ".bas", true},
    {BuildStep::Pager, "Ve_DIVI0", "Paging-Modul", ".SRC", true},
    {BuildStep::Assembler, "Za_ZUZ16", "Assembler-Modul", ".SRC", false},
}};

// Short slices keep stop() and the overall bound responsive while the pump runs between polls.
constexpr std::chrono::milliseconds kWaitSlice{100};
constexpr std::chrono::milliseconds kPumpSlice{10};

std::string lastLineContaining(const std::vector<std::string>& lines, const std::string& what) {
  // Searches backwards, so the last matching line wins: for {"Using A", "x", "Using B"} and
  // "Using" the result is "Using B"; no match gives "".
  auto it = std::find_if(lines.rbegin(), lines.rend(),
                         [&](const std::string& l) { return l.find(what) != std::string::npos; });
  return it == lines.rend() ? std::string() : *it;
}

// Opens the error file as CheckError does: an absent file is created empty first, so that a tool
// that wrote nothing counts as "no errors".
std::optional<std::vector<std::string>> tryReadErrorFile(const std::string& name) {
  // Query errors go into ec rather than throwing; a failed existence check also leads to the empty
  // file being written.
  std::error_code ec;
  if (!std::filesystem::exists(resolveFile(name), ec)) writeLines(name, {});
  // A directory or other non-regular entry under that name, or a failed query, gives nullopt,
  // which CheckError treats as a failed try and retries.
  if (!std::filesystem::is_regular_file(resolveFile(name), ec)) return std::nullopt;
  return readLines(name);
}

}  // namespace

const StepInfo& stepInfo(BuildStep step) { return kSteps[static_cast<size_t>(step)]; }

std::string startFailureMessage(int startCode) {
  return "Error in ShellExecute!" + std::string(" error ") + std::to_string(startCode);
}

std::vector<std::string> BuildResult::errorFileLines() const {
  if (base.empty()) return {};
  return readLines(BuildChain::errorFileName(base)).value_or(std::vector<std::string>{});
}

BuildChain::BuildChain(std::string programFolder) : m_programFolder(std::move(programFolder)) {
  // The slash lets toolPath append the tool name directly, e.g. "/opt/ky" becomes "/opt/ky/"; an
  // empty folder stays empty.
  if (!m_programFolder.empty() && m_programFolder.back() != '/') m_programFolder += '/';
}

std::string BuildChain::baseFor(const std::string& name) {
  std::string base = baseName(toNativeSeparators(name));
  // An empty base is returned as is, and run treats it as "no source"; a leading '/' is already
  // absolute.
  if (base.empty() || base.front() == '/') return base;
  std::error_code ec;
  std::filesystem::path cwd = std::filesystem::current_path(ec);
  // lexically_normal folds "." and ".." without touching the disk; if the current folder cannot be
  // read, the relative base is returned.
  return ec ? base : (cwd / base).lexically_normal().string();
}

std::string BuildChain::toolPath(BuildStep step) const {
  return resolveFile(m_programFolder + stepInfo(step).tool);
}

std::vector<std::string> BuildChain::arguments(BuildStep step, const std::string& base) {
  if (step == BuildStep::Compiler) return {base, "/E"};
  return {base};
}

bool BuildChain::inputExists(BuildStep step, const std::string& base) {
  const std::string path = resolveFile(base + stepInfo(step).inputExtension);
  // Opening a FIFO would wait for a writer, a device may never end: only a plain file is a source.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  // Opening the stream checks that the file can be read, not only that it exists.
  std::ifstream in(path);
  return in.good() && fileExists(path);
}

std::string BuildChain::errorFileName(const std::string& base) { return base + ".ERR"; }

void BuildChain::deleteErrorFile(const std::string& base) { removeFile(errorFileName(base)); }

void BuildChain::pump() const {
  if (m_pump) m_pump();
}

// A tick set by the caller replaces the whole wait; otherwise the loop sleeps at most 10 ms at a
// time and pumps in between, so the default 1000 ms tick pumps about 100 times.
void BuildChain::waitOneTick() const {
  if (m_tick) {
    m_tick();
    return;
  }
  auto end = std::chrono::steady_clock::now() + m_tickInterval;
  while (std::chrono::steady_clock::now() < end) {
    pump();
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(kPumpSlice, end - std::chrono::steady_clock::now()));
  }
}

ErrorCheck BuildChain::CheckError(const std::string& base) {
  ErrorCheck check;
  const std::string name = errorFileName(base);
  std::optional<std::vector<std::string>> lines = tryReadErrorFile(name);
  // One try up front, then at most kErrorFileTicks (6) more, each after one tick; stop() ends the
  // retries and leaves the result unreadable.
  for (int tick = 0; !lines && tick < kErrorFileTicks && !m_stopRequested; ++tick) {
    waitOneTick();
    lines = tryReadErrorFile(name);
  }
  if (!lines) {
    // Reporting "no errors" for a file nobody could read would let a broken build pass.
    check.readable = false;
    check.failed = true;
    return check;
  }
  check.lines = std::move(*lines);
  ErrorReport report = parseErrorLines(check.lines);
  check.failed = report.failed;
  check.errorLine = report.line;
  check.errorText = report.text;
  check.usingLine = lastLineContaining(check.lines, "Using");
  return check;
}

ToolEnd BuildChain::awaitTool(pid_t pid, int& exitStatus) {
  // The deadline is fixed once, so the timeout covers the whole run of the tool, not each slice.
  auto deadline = std::chrono::steady_clock::now() + m_toolTimeout;
  for (;;) {
    std::optional<int> status = waitProcess(
        pid, [this] { pump(); }, kWaitSlice);
    if (status) {
      exitStatus = *status;
      // waitProcess reports a death by signal as 128 + signal number.
      return *status >= 128 ? ToolEnd::Crashed : ToolEnd::Ended;
    }
    // Stop and timeout are checked only after a slice ends without a status, so a tool that ends
    // in that slice still counts as Ended; after termination exitStatus keeps its -1.
    if (m_stopRequested || std::chrono::steady_clock::now() >= deadline) {
      terminateProcess(pid);
      return m_stopRequested ? ToolEnd::Stopped : ToolEnd::TimedOut;
    }
  }
}

StepResult BuildChain::runStep(BuildStep step, const std::string& base) {
  StepResult result;
  result.step = step;
  // When the start fails, end stays NotStarted and exitStatus -1, so failed() is true; the error
  // file is still checked.
  Started started = startProcess(toolPath(step), arguments(step, base), m_programFolder);
  result.startCode = started.code;
  if (started.ok()) result.end = awaitTool(started.pid, result.exitStatus);
  result.check = CheckError(base);
  return result;
}

BuildResult BuildChain::run(const std::string& name, const std::vector<BuildStep>& steps) {
  // The flag is cleared here, so a stop() made before run has no effect on this run.
  m_stopRequested = false;
  BuildResult result;
  result.base = baseFor(name);
  // Without a name there is no file of ours to delete: ".ERR" would be someone else's.
  if (!result.base.empty()) deleteErrorFile(result.base);
  // With no steps, the error file is still deleted and the result keeps failed true and
  // sourceMissing false.
  if (steps.empty()) return result;
  // Only the first step's input is checked; later steps read what earlier steps wrote.
  if (result.base.empty() || !inputExists(steps.front(), result.base)) {
    result.sourceMissing = true;
    return result;
  }
  for (BuildStep step : steps) {
    result.steps.push_back(runStep(step, result.base));
    result.startCode = result.steps.back().startCode;
    if (result.steps.back().failed()) {
      // .SRC and .ERR are not in kBuildOutputs, so the error file stays on disk for the caller to
      // show.
      for (const char* extension : kBuildOutputs) removeFile(result.base + extension);
      return result;
    }
  }
  // Reached only when every step passed.
  result.failed = false;
  return result;
}

}  // namespace ky
