/*
 * Maps each tool to its executable in the program folder, reports which tools are present, builds
 * pk2cmd argument lists, reads the device line of an assembler source and tracks the processes the
 * editor started. The name table is indexed by the Tool enum, so both must keep the same order.
 * ToolProcesses keeps one pid per tool, -1 for none, plus a list of unattended pids. running() and
 * reapFinished() drop pids whose process has ended.
 */
#include "editor/core/tools.h"

#include <cstdlib>
#include <fstream>

#include "common/deviceclass.h"
#include "common/paths.h"

namespace ky::tav {

namespace {

constexpr const char* kExecutables[kToolCount] = {"Di_REZOR", "Du_RAZ16", "Ky_RUR16", "Zu_DADU",
                                                  "Za_ZUZ16", "Ky_DOD16", "Ve_DIVI0"};

// A tool counts as present only if its path is a regular file that opens for reading. The
// error_code overload keeps a missing folder from throwing.
bool readable(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec) && std::ifstream(path).good();
}

std::string upperTrimmed(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  return b == std::string::npos ? std::string() : upper(s.substr(b));
}

}  // namespace

const char* toolExecutable(Tool tool) { return kExecutables[static_cast<int>(tool)]; }

std::string toolPath(const std::string& programFolder, Tool tool) {
  return resolveFile(programFolder + toolExecutable(tool));
}

ToolAvailability toolAvailability(const std::string& programFolder) {
  ToolAvailability a{};
  for (int t = 0; t < kToolCount; ++t) a[t] = readable(toolPath(programFolder, Tool(t)));
  return a;
}

std::optional<std::string> findPk2cmd(const std::string& programFolder) {
  std::string local = resolveFile(programFolder + "pk2cmd");
  if (readable(local)) return local;
  std::string found = findOnPath("pk2cmd", readable);
  if (!found.empty()) return found;
  return std::nullopt;
}

std::vector<std::string> pk2cmdProgramArgs(const std::string& picType, const std::string& base) {
  return {"-PPIC" + picType, "-F" + base + ".hex", "-M", "-HK"};
}

std::vector<std::string> pk2cmdTargetArgs(const std::string& picType, bool on) {
  if (on) return {"-PPIC" + picType, "-T", "-R"};
  return {"-PPIC" + picType, "-W"};
}

// Takes the first line whose first word is DEVICE followed by a blank or tab. Trace: "  device
// pic16f628,wdt_on" becomes "DEVICE  PIC16F628,WDT_ON", the word runs from index 8 to the comma at
// 17, and cutting the PIC prefix gives "16F628". A DEVICE line with nothing after it is passed
// over.
std::string deviceFromSource(const std::vector<std::string>& srcLines) {
  for (const auto& raw : srcLines) {
    std::string line = upperTrimmed(raw);
    if (line.rfind("DEVICE", 0) != 0 || line.size() < 7 || (line[6] != ' ' && line[6] != '\t')) continue;
    size_t b = line.find_first_not_of(" \t", 6);
    if (b == std::string::npos) continue;
    size_t e = line.find_first_of(" \t,;", b);
    std::string device = line.substr(b, e == std::string::npos ? std::string::npos : e - b);
    if (device.rfind("PIC", 0) == 0) device.erase(0, 3);
    return device;
  }
  return {};
}

bool isEighteenSeries(const std::string& picType) { return Is18SeriesDevice(picType); }

Started ToolProcesses::start(Tool tool, const std::string& executable, const std::vector<std::string>& args,
                             const std::string& workingFolder) {
  Started s = startProcess(executable, args, workingFolder);
  if (s.ok()) m_pids[static_cast<int>(tool)] = s.pid;
  return s;
}

bool ToolProcesses::running(Tool tool) {
  pid_t& p = m_pids[static_cast<int>(tool)];
  // A process that has ended sets the slot back to -1, so later calls and pid() see the tool as
  // gone.
  if (p > 0 && !processRunning(p)) p = -1;
  return p > 0;
}

void ToolProcesses::close(Tool tool) {
  if (running(tool)) terminateProcess(m_pids[static_cast<int>(tool)]);
  m_pids[static_cast<int>(tool)] = -1;
}

Started ToolProcesses::startUnattended(const std::string& executable, const std::string& workingFolder,
                                       const std::vector<std::string>& arguments) {
  Started s = startProcess(executable, arguments, workingFolder);
  if (s.ok()) m_unattended.push_back(s.pid);
  return s;
}

int ToolProcesses::reapFinished() {
  int count = 0;
  for (int t = 0; t < kToolCount; ++t) count += running(Tool(t)) ? 1 : 0;
  std::erase_if(m_unattended, [](pid_t p) { return !processRunning(p); });
  return count + static_cast<int>(m_unattended.size());
}

void ToolProcesses::closeAll() {
  // Assembler, compiler and pager are not in this list and are left running.
  for (Tool t : {Tool::Debugger, Tool::Download, Tool::Programmer, Tool::Simulator}) close(t);
}

}  // namespace ky::tav
