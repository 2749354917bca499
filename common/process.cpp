/*
 * Starts tools with fork and execv, learns of a failed start through a close-on-exec pipe, and
 * polls for their end with waitpid and WNOHANG. startProcess hands out the pid the other functions
 * take. waitProcess, processRunning and terminateProcess each reap a child that has ended; after
 * that, later calls see waitpid fail, so waitProcess gives 255 and processRunning gives false.
 */
#include "process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace ky {

static int startCodeFor(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR: return kStartNotFound;
    case EACCES:
    case ENOEXEC:
    case EPERM: return kStartNotExecutable;
    default: return kStartOther;
  }
}

Started startProcess(const std::string& executable, const std::vector<std::string>& args,
                     const std::string& workingFolder) {
  // Close-on-exec: a successful execv closes the write end, so the parent's read gets end of file;
  // a failed start first writes errno into it.
  int pipefd[2];
  if (pipe2(pipefd, O_CLOEXEC) != 0) return {kStartOther, -1};
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(executable.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  pid_t pid = fork();
  if (pid < 0) {
    close(pipefd[0]);
    close(pipefd[1]);
    return {kStartOther, -1};
  }
  if (pid == 0) {
    int err = 0;
    if (!workingFolder.empty() && chdir(workingFolder.c_str()) != 0) err = errno;
    if (!err) {
      execv(executable.c_str(), argv.data());
      err = errno;
    }
    ssize_t w = write(pipefd[1], &err, sizeof err);
    (void)w;
    _exit(127);
  }
  // The parent drops its own write end, otherwise the read would never see end of file.
  close(pipefd[1]);
  int err = 0;
  ssize_t n;
  do n = read(pipefd[0], &err, sizeof err);
  while (n < 0 && errno == EINTR);
  close(pipefd[0]);
  // A whole errno means the child failed and is exiting; it is reaped here so no zombie stays.
  if (n == sizeof err) {
    waitpid(pid, nullptr, 0);
    return {startCodeFor(err), -1};
  }
  return {kStartOk, pid};
}

// Example: a child killed by signal 9 gives 137.
static int statusOf(int st) {
  if (WIFEXITED(st)) return WEXITSTATUS(st);
  if (WIFSIGNALED(st)) return 128 + WTERMSIG(st);
  return 255;
}

// The timeout counts from entry on the steady clock and is checked after pump, so time spent in
// pump counts too.
std::optional<int> waitProcess(pid_t pid, const std::function<void()>& pump,
                               std::optional<std::chrono::milliseconds> timeout) {
  if (pid <= 0) return 255;
  auto start = std::chrono::steady_clock::now();
  for (;;) {
    int st = 0;
    pid_t r = waitpid(pid, &st, WNOHANG);
    if (r == pid) return statusOf(st);
    if (r < 0) return 255;
    if (pump) pump();
    if (timeout && std::chrono::steady_clock::now() - start >= *timeout) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

bool processRunning(pid_t pid) {
  if (pid <= 0) return false;
  int st = 0;
  return waitpid(pid, &st, WNOHANG) == 0;
}

void terminateProcess(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  // A tool that ignores the request must not hang its caller.
  if (!waitProcess(pid, {}, kTerminateGrace)) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
}

}  // namespace ky
