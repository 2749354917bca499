// Starting the suite's tools: an executable with an argument list (never through a shell), from a
// given working folder. The start code keeps the callers' rule "below 32 is a failure".
#pragma once
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ky {

constexpr int kStartNotFound = 2;
constexpr int kStartNotExecutable = 5;
constexpr int kStartOther = 8;
constexpr int kStartOk = 42;

struct Started {
  int code = 0;  // below 32: the start failed
  pid_t pid = -1;
  bool ok() const { return code >= 32; }
};

// Starts `executable` (a path) with `args` in `workingFolder` ("" keeps the current one).
Started startProcess(const std::string& executable, const std::vector<std::string>& args,
                     const std::string& workingFolder = {});

// Waits for the process to end, calling `pump` (the caller's event processing) between polls.
// Returns the exit status (128 + signal for a killed process), or nullopt after `timeout`.
std::optional<int> waitProcess(pid_t pid, const std::function<void()>& pump = {},
                               std::optional<std::chrono::milliseconds> timeout = std::nullopt);

// True while the process runs (and has not been reaped).
bool processRunning(pid_t pid);

constexpr std::chrono::milliseconds kTerminateGrace{2000};

// Asks a process this program started to end (SIGTERM), then reaps it; one that is still there
// after kTerminateGrace is killed.
void terminateProcess(pid_t pid);

}  // namespace ky
