/*
 * Builds a throwaway folder tree for chain tests: the constructor makes a unique temporary root
 * holding a program folder and a source folder, addTool and its helpers fill the program folder
 * with shell scripts, and calls reads back the log those scripts append to. runProgram starts a
 * program with fork and execv in a chosen folder and environment, gathers its stderr and stdout
 * through two pipes until both close or 20 seconds pass, then reaps it. CurrentFolder switches the
 * process's working folder and restores it when destroyed.
 */
#include "toolfolder.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kytest {

namespace fs = std::filesystem;

namespace {

// Splits at every `sep` and drops whatever follows the last one, so "a|b|" gives {"a","b"} while
// "a|b" gives only {"a"}.
std::vector<std::string> splitAt(const std::string& s, char sep) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : s) {
    if (c == sep) {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  return parts;  // every field ends with a separator, so nothing is left in `part`
}

}  // namespace

ToolFolder::ToolFolder(const std::string& sourceFolderName) {
  // mkdtemp replaces the six X characters in place, so the template is kept in a mutable string
  // and then read back into m_root.
  std::string pattern = (fs::temp_directory_path() / "kychain.XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  m_root = pattern;
  // Both folder paths end with '/', so callers and the methods below append file names directly.
  m_prog = m_root + "/prog/";
  m_src = m_root + "/" + sourceFolderName + "/";
  fs::create_directories(m_prog);
  fs::create_directories(m_src);
}

ToolFolder::~ToolFolder() {
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::error_code ec;
  fs::remove_all(m_root, ec);
}

void ToolFolder::addTool(const std::string& fileName, const std::string& body) const {
  const std::string path = m_prog + fileName;
  std::ofstream out(path, std::ios::trunc);
  // Each script first logs one line: printf repeats '%s|' for the tool name, the working folder
  // and every argument, and echo ends the line; Ky_DOD16 run with "blink" in <root>/work/ logs
  // "Ky_DOD16|<root>/work|blink|". The test's body runs after that.
  out << "#!/bin/sh\n"
      << "{ printf '%s|' '" << fileName << "' \"$PWD\" \"$@\"; echo; } >> '" << m_root << "/calls.log'\n"
      << body;
  out.close();
  // The mode is set after close, so the script is complete on disk before it can be run.
  chmod(path.c_str(), 0755);
}

void ToolFolder::addAllTools(const std::string& body) const {
  for (const char* tool : {"Ky_DOD16", "Ve_DIVI0", "Za_ZUZ16"}) addTool(tool, body);
}

void ToolFolder::addNonExecutable(const std::string& fileName) const {
  addTool(fileName, does::kNothing);
  // Drops the execute bits that addTool set, so the file is present but cannot be started.
  chmod((m_prog + fileName).c_str(), 0644);
}

void ToolFolder::removeTool(const std::string& fileName) const { fs::remove(m_prog + fileName); }

std::string ToolFolder::addSource(const std::string& fileName) const {
  writeFile(m_src + fileName, "END\r\n");
  return m_src + fileName;
}

void ToolFolder::writeFile(const std::string& path, const std::string& bytes) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::vector<Call> ToolFolder::calls() const {
  std::vector<Call> result;
  // Before any tool has run there is no log, the stream fails to open, and the result is empty.
  std::ifstream in(m_root + "/calls.log");
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields = splitAt(line, '|');
    // Lines with fewer than two fields, such as an empty line, are skipped; fields from the third
    // onward are the arguments.
    if (fields.size() < 2) continue;
    Call c{fields[0], fields[1], {}};
    c.args.assign(fields.begin() + 2, fields.end());
    result.push_back(std::move(c));
  }
  return result;
}

std::vector<std::string> ToolFolder::toolsRun() const {
  std::vector<std::string> tools;
  for (const Call& c : calls()) tools.push_back(c.tool);
  return tools;
}

Outcome runProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::string& folder, const std::map<std::string, std::string>& env) {
  int errPipe[2], outPipe[2];
  // A failed pipe returns a default Outcome: exitCode -1 and empty output.
  if (pipe(errPipe) != 0) return {};
  if (pipe(outPipe) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(errPipe[1], STDERR_FILENO);
    dup2(outPipe[1], STDOUT_FILENO);
    close(errPipe[0]);
    close(outPipe[0]);
    // _exit with 126 or 127 reports a failed chdir or execv through the exit code and keeps the
    // forked child from going on to run test code.
    if (chdir(folder.c_str()) != 0) _exit(126);
    // This runs only in the child, so the test process's own environment is untouched; an empty
    // value removes the variable.
    for (const auto& [k, v] : env) v.empty() ? unsetenv(k.c_str()) : setenv(k.c_str(), v.c_str(), 1);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  // The parent must drop its write ends, or read would never see end-of-file and the loop would
  // run until the deadline.
  close(errPipe[1]);
  close(outPipe[1]);
  Outcome run;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  char buf[4096];
  pollfd fds[2] = {{errPipe[0], POLLIN, 0}, {outPipe[0], POLLIN, 0}};
  std::string* into[2] = {&run.err, &run.out};
  // `open` counts the pipes not yet at end-of-file; the 100 ms poll timeout makes the deadline
  // check run even when the child writes nothing.
  for (int open = 2; open > 0;) {
    if (std::chrono::steady_clock::now() > deadline) {
      // After the kill the loop ends; waitpid then sees a death by signal, so exitCode stays -1.
      kill(pid, SIGKILL);
      break;
    }
    if (poll(fds, 2, 100) <= 0) continue;
    for (int k = 0; k < 2; ++k) {
      if (fds[k].fd < 0 || !(fds[k].revents & (POLLIN | POLLHUP))) continue;
      ssize_t n = read(fds[k].fd, buf, sizeof buf);
      if (n > 0) {
        into[k]->append(buf, static_cast<size_t>(n));
      } else {
        // A read of 0 bytes (end-of-file) or an error closes that pipe.
        close(fds[k].fd);
        fds[k].fd = -1;  // poll skips it from now on
        --open;
      }
    }
  }
  // Closes the pipes left open when the loop ended on the deadline.
  for (const pollfd& f : fds)
    if (f.fd >= 0) close(f.fd);
  int st = 0;
  waitpid(pid, &st, 0);
  // Only a normal exit sets exitCode; a tool killed by a signal, such as kCrash, leaves -1.
  if (WIFEXITED(st)) run.exitCode = WEXITSTATUS(st);
  return run;
}

// The old folder is saved before the switch; fs::current_path throws when `folder` cannot be
// entered, so no object exists then.
CurrentFolder::CurrentFolder(const std::string& folder) : m_previous(fs::current_path().string()) {
  fs::current_path(folder);
}

CurrentFolder::~CurrentFolder() {
  std::error_code ec;
  // Restores the folder without throwing; a failure is ignored.
  fs::current_path(m_previous, ec);
}

}  // namespace kytest
