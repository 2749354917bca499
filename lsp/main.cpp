// ky-lsp: the language server of the BASIC dialect, over standard input and output (JSON-RPC with
// Content-Length headers). Logs go to standard error. Options: --debounce=MS (default 150).
#include <poll.h>
#include <unistd.h>

#include <strings.h>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <iostream>
#include <string>

#include "common/paths.h"
#include "lsp/server.h"

namespace {

// Reads framed messages from a descriptor without blocking the debounce timer.
class Reader {
 public:
  explicit Reader(int fd) : m_fd(fd) {}
  // false at the end of the input
  bool fill() {
    char buf[65536];
    ssize_t n = ::read(m_fd, buf, sizeof buf);
    if (n <= 0) return false;
    m_buffer.append(buf, static_cast<size_t>(n));
    return true;
  }
  // The next whole body, if there is one. A header without a usable length is dropped.
  bool next(std::string& body) {
    for (;;) {
      size_t end = m_buffer.find("\r\n\r\n");
      if (end == std::string::npos) return false;
      long length = -1;
      size_t p = 0;
      while (p < end) {
        size_t eol = m_buffer.find("\r\n", p);
        std::string field = m_buffer.substr(p, eol - p);
        if (strncasecmp(field.c_str(), "Content-Length:", 15) == 0)
          length = std::strtol(field.c_str() + 15, nullptr, 10);
        p = eol + 2;
      }
      if (length < 0) {
        std::cerr << "ky-lsp: a message header without Content-Length dropped\n";
        m_buffer.erase(0, end + 4);
        continue;
      }
      if (m_buffer.size() < end + 4 + static_cast<size_t>(length)) return false;
      body = m_buffer.substr(end + 4, static_cast<size_t>(length));
      m_buffer.erase(0, end + 4 + static_cast<size_t>(length));
      return true;
    }
  }

 private:
  int m_fd;
  std::string m_buffer;
};

}  // namespace

int main(int argc, char** argv) {
  int debounceMs = 150;
  for (int k = 1; k < argc; ++k)
    if (std::strncmp(argv[k], "--debounce=", 11) == 0) debounceMs = std::atoi(argv[k] + 11);

  // The protocol owns standard output: anything else printed there would break a message.
  int out = ::dup(STDOUT_FILENO);
  ::dup2(STDERR_FILENO, STDOUT_FILENO);
  auto sink = [out](const std::string& body) {
    std::string msg = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    for (size_t done = 0; done < msg.size();) {
      ssize_t n = ::write(out, msg.data() + done, msg.size() - done);
      if (n <= 0) return;
      done += static_cast<size_t>(n);
    }
  };

  std::string programDir = ky::programFolder();
  if (!programDir.empty() && programDir.back() != '/') programDir += '/';
  ky::lsp::Analyzer analyzer(programDir);
  if (!analyzer.ready())
    std::cerr << "ky-lsp: the compiler's data files are missing in " << programDir << "\n";
  std::vector<std::string> helpLines = ky::lsp::SplitLines(ky::lsp::kHelpSource);
  ky::lsp::Server server(analyzer, ky::tav::parseHelpSource(helpLines), sink, debounceMs);

  Reader reader(STDIN_FILENO);
  std::string body;
  while (!server.exited()) {
    while (reader.next(body) && !server.exited()) server.handle(body);
    if (server.exited()) break;
    int timeout = -1;
    if (auto due = server.nextDue()) {
      auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(*due - ky::lsp::Clock::now()).count();
      timeout = static_cast<int>(std::max<long long>(0, wait));
    }
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    int ready = ::poll(&fd, 1, timeout);
    if (ready > 0 && !reader.fill()) break;
    server.runDue(ky::lsp::Clock::now());
  }
  return server.exited() ? server.exitCode() : 1;
}
