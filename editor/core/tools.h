// The programs the editor starts from its program folder, which of them are present, their
// argument lists, and the processes of them that the editor itself has started.
#pragma once
#include <sys/types.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "common/process.h"

namespace ky::tav {

enum class Tool { Debugger, Simulator, Programmer, Download, Assembler, Compiler, Pager };
constexpr int kToolCount = 7;

// Executable name in the program folder (found without regard to case).
const char* toolExecutable(Tool tool);

// Which tools lie in the program folder as readable files; the editor enables their commands.
using ToolAvailability = std::array<bool, kToolCount>;
ToolAvailability toolAvailability(const std::string& programFolder);
inline bool available(const ToolAvailability& a, Tool t) { return a[static_cast<int>(t)]; }

// The path to start: the executable in the program folder as it is spelled on disk.
std::string toolPath(const std::string& programFolder, Tool tool);

// pk2cmd is Microchip's: the program folder first, else the directories of PATH; nullopt when
// neither holds it.
std::optional<std::string> findPk2cmd(const std::string& programFolder);

// "-PPIC16F628" "-F/w/blink.hex" "-M" "-HK": program the device with the HEX file.
std::vector<std::string> pk2cmdProgramArgs(const std::string& picType, const std::string& base);
// "-T" "-R" switches the target's power on, "-W" off.
std::vector<std::string> pk2cmdTargetArgs(const std::string& picType, bool on);

// The device of an assembler source: the word after DEVICE on its device line
// ("DEVICE    16F84,WDT_ON" -> "16F84"); "" when there is none.
std::string deviceFromSource(const std::vector<std::string>& srcLines);
bool isEighteenSeries(const std::string& picType);

// The tools started by the editor that are meant to keep running (programmer, debugger,
// simulator, download tool): only these processes are ever asked to end.
class ToolProcesses {
 public:
  ToolProcesses() = default;
  ToolProcesses(const ToolProcesses&) = delete;
  ToolProcesses& operator=(const ToolProcesses&) = delete;
  ~ToolProcesses() = default;  // the tools outlive the editor unless closeAll() ran

  Started start(Tool tool, const std::string& executable, const std::vector<std::string>& args,
                const std::string& workingFolder);
  bool running(Tool tool);
  pid_t pid(Tool tool) const { return m_pids[static_cast<int>(tool)]; }
  void close(Tool tool);
  // Debugger, download tool, programmer and simulator, as the editor closes them.
  void closeAll();
  // A program that is left to run on its own (a utility): only reaped when it ends.
  Started startUnattended(const std::string& executable, const std::string& workingFolder,
                          const std::vector<std::string>& arguments = {});
  // Collects every started program that has ended, so that none lingers as a zombie; returns
  // how many are still running.
  int reapFinished();

 private:
  std::array<pid_t, kToolCount> m_pids{-1, -1, -1, -1, -1, -1, -1};
  std::vector<pid_t> m_unattended;
};

}  // namespace ky::tav
