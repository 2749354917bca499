// ky-target: a simulated chip whose loader pin is a pseudo-terminal. The host's bytes go onto the
// pin at the line's rate through the cable's resistor; what the wire carries (the host's own
// bytes, as a one-wire cable echoes them, and the chip's answers) comes back. See --help.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/cli.h"
#include "simulator/engine/chip.h"
#include "simulator/engine/serialline.h"
#include "simulator/target/linkfaults.h"

namespace {

using Clock = std::chrono::steady_clock;
using ky::sim::Chip;
using ky::sim::Pin;

// Set only by signal handlers and read by serve's loop; atomic, so the handlers write nothing
// else.
std::atomic<bool> g_stop{false};
std::atomic<bool> g_reset{false};

void onStop(int) { g_stop = true; }
void onReset(int) { g_reset = true; }

const char* kUsage =
    "usage: ky-target --device NAME --hex FILE [options]\n"
    "Runs FILE on gpsim's model of the part and joins a pseudo-terminal to its loader pin at\n"
    "9600 baud, 8N1, one wire: the host's bytes reach the pin through a 2.2 kOhm resistor and the\n"
    "host hears the wire, so it hears its own bytes (the echo) and the chip's answers. The\n"
    "terminal's path is printed on the first line of standard output.\n"
    "  --device NAME        the part, e.g. 16F877A, 16F628A, 18F452\n"
    "  --hex FILE           the program (NAME.LST and NAME.tds beside it give the names)\n"
    "  --loader-pin PIN     the loader pin (default RB7)\n"
    "  --link PATH          also make PATH a symbolic link to the terminal\n"
    "  --xtal MHZ           the crystal (default 4)\n"
    "  --speed X|max        X times real time (default 1), or as fast as the simulation goes\n"
    "  --hold-loader        at every reset hold the loader pin low until the host's first byte,\n"
    "                       so the chip starts in its loader; then the pin is let go and the\n"
    "                       first byte waits until the wire has been quiet for 1.5 byte times\n"
    "  --fault KIND@N       a fault of the line (repeatable); commands are counted from 1 over\n"
    "                       the whole run, writes ('W') separately:\n"
    "                         drop@N       the chip's answers from command N on are lost\n"
    "                         noecho@N     from command N on the host hears no echo\n"
    "                         vanish@N     the terminal goes away when command N begins\n"
    "                         checksum@N   the N-th write reaches the chip with a damaged\n"
    "                                      checksum (it answers 'C', writes nothing)\n"
    "                         checksum@N+  every write from the N-th on\n"
    "                         refuse@ADDR  writes to ADDR are answered 'A', nothing written\n"
    "  --report NAME        at the end print \"NAME = value\" on standard output: a variable or\n"
    "                       register by name (the listing beside FILE) or address, or a pin's\n"
    "                       level (RB3); repeatable\n"
    "  --verbose            log the wire's bytes on standard error\n"
    "  --help               this text\n"
    "  --version            the version\n"
    "SIGUSR1 resets the chip (with --hold-loader: the pin held again).\n"
    "exit codes:\n"
    "  0  stopped by SIGINT or SIGTERM, or the terminal vanished as a fault asked\n"
    "  1  the program or the part cannot be loaded, or no pseudo-terminal\n"
    "  2  wrong command line\n";

const ky::ProgramHelp kHelp{"ky-target", kUsage};

struct Options {
  std::string device, hex, loaderPin = "RB7", link;
  std::vector<std::string> reports;
  double xtalMHz = 4;
  // Zero makes serve run slices back to back with no waiting.
  double speed = 1;  // 0: as fast as it goes
  bool holdLoader = false, verbose = false;
  ky::sim::FaultPlan faults;
};

bool parsePositive(const char* text, double& value) {
  char* end = nullptr;
  value = std::strtod(text, &end);
  // Rejects an empty text, trailing characters, zero, negatives, infinity and NaN.
  return end && *end == '\0' && end != text && value > 0 && std::isfinite(value);
}

bool applyOption(const std::string& name, const char* value, Options& o) {
  // Each string option fails on an empty value; an empty --report is kept but still refused.
  if (name == "--device") return !(o.device = value).empty();
  if (name == "--hex") return !(o.hex = value).empty();
  if (name == "--loader-pin") return !(o.loaderPin = value).empty();
  if (name == "--link") return !(o.link = value).empty();
  if (name == "--xtal") return parsePositive(value, o.xtalMHz);
  if (name == "--speed") {
    // "max" is stored as 0.
    if (std::string(value) == "max") return (o.speed = 0, true);
    return parsePositive(value, o.speed);
  }
  if (name == "--fault") return o.faults.add(value);
  if (name == "--report") {
    o.reports.push_back(value);
    return !o.reports.back().empty();
  }
  return false;
}

bool parseOptions(const std::vector<std::string>& args, Options& o) {
  static const char* const kValued[] = {"--device", "--hex",   "--loader-pin", "--link",
                                        "--xtal",   "--speed", "--fault",      "--report"};
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& name = args[i];
    if (name == "--hold-loader") {
      o.holdLoader = true;
      continue;
    }
    if (name == "--verbose") {
      o.verbose = true;
      continue;
    }
    // Any name outside the valued list, including a bare value or a misspelt flag, ends parsing.
    if (std::find(std::begin(kValued), std::end(kValued), name) == std::end(kValued)) {
      ky::refuseOption(name, kHelp, std::cerr);
      return false;
    }
    if (i + 1 >= args.size()) {
      std::cerr << "ky-target: " << name << " needs a value\n" << kUsage;
      return false;
    }
    if (!applyOption(name, args[i + 1].c_str(), o)) {
      std::cerr << "ky-target: bad value for " << name << ": " << args[i + 1] << "\n" << kUsage;
      return false;
    }
    // Skips the value just consumed.
    ++i;
  }
  if (o.device.empty() || o.hex.empty()) {
    std::cerr << "ky-target: --device and --hex are needed\n" << kUsage;
    return false;
  }
  return true;
}

// The terminal the host opens. The slave end stays open here so that the host closing its end
// does not hang up the line.
struct Terminal {
  int master = -1, slave = -1;
  std::string path;

  bool open() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // Every failure returns false with the descriptors left for close() to release.
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return false;
    const char* name = ::ptsname(master);
    if (!name) return false;
    path = name;
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    // Keeping the slave end open stops the master from reading a hang-up when the host closes its
    // side; the master is non-blocking so serve's read loop ends once the input is drained.
    slave = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) return false;
    // Raw mode at 9600 so the host's bytes pass unaltered.
    termios t{};
    if (::tcgetattr(slave, &t) == 0) {
      ::cfmakeraw(&t);
      ::cfsetispeed(&t, B9600);
      ::cfsetospeed(&t, B9600);
      ::tcsetattr(slave, TCSANOW, &t);
    }
    return true;
  }
  void close() {
    if (master >= 0) ::close(master);
    if (slave >= 0) ::close(slave);
    master = slave = -1;
  }
};

constexpr double kCableOhms = 2200;
constexpr double kLoaderBaud = 9600;

// The loader pin's line with the faults and the hold on it.
class Bridge {
 public:
  Bridge(Chip& chip, Pin& pin, const Options& o)
      : m_chip(chip),
        m_line(chip, pin, ky::sim::UartFormat{kLoaderBaud}, kCableOhms),
        m_faults(o.faults),
        m_hold(o.holdLoader),
        m_verbose(o.verbose) {
    // Called for each byte the line sends, with its running index; it records the byte as sent and
    // as the faults changed it, so toHost can match the echo later.
    m_line.beforeSend = [this](uint8_t byte, uint64_t index) {
      uint8_t toChip = m_faults.fromHost(byte);
      m_sent.push_back({index, byte, toChip, m_faults.command()});
      return toChip;
    };
  }

  // Resets the chip and drops every queued and recorded byte; the command count of the faults goes
  // on across resets, only the current command is abandoned.
  void reset() {
    m_chip.reset();
    m_line.clear();
    m_pending.clear();
    m_sent.clear();
    m_faults.restart();
    m_state = m_hold ? State::Holding : State::Open;
    m_line.hold(m_state == State::Holding);
  }

  // The host's bytes wait while the pin is held; the first of them lets it go.
  void fromHost(const uint8_t* bytes, size_t n) {
    // Bytes queue here; nothing reaches the line until the state is Open.
    m_pending.insert(m_pending.end(), bytes, bytes + n);
    if (m_state == State::Holding && !m_pending.empty()) {
      m_state = State::Quiet;
      m_line.hold(false);
    }
    pass();
  }

  // Between runs of the chip: the end of a hold, and what the host hears since the last call.
  std::string toHost() {
    std::vector<ky::sim::HeardByte> heard = m_line.take();
    // Read before the state can change, so bytes heard during Holding or Quiet are discarded,
    // including those that move the state to Open.
    const bool open = m_state == State::Open;  // the wire while held belongs to nobody
    // Quiet waits until the wire has been quiet for 1.5 byte times, per the help text, before the
    // first held byte goes out.
    if (m_state == State::Quiet && m_line.quietFor(1.5)) m_state = State::Open;
    pass();
    std::string out;
    if (!open) return out;
    for (const ky::sim::HeardByte& b : heard) {
      if (b.echo) {
        const Sent* s = sent(b.sentIndex);
        if (!s) continue;
        // a byte a fault changed on its way to the chip is heard as sent; a collision is heard
        uint8_t echo = b.value == s->toChip ? s->original : b.value;
        if (m_verbose) std::fprintf(stderr, "> %02X\n", echo);
        if (auto e = m_faults.echo(echo, s->command)) out.push_back(static_cast<char>(*e));
        continue;
      }
      if (m_verbose) std::fprintf(stderr, "< %02X%s\n", b.value, b.framingError ? " (framing error)" : "");
      if (auto a = m_faults.answer(b.value)) out.push_back(static_cast<char>(*a));
    }
    return out;
  }

  bool vanished() const { return m_faults.vanishNow(); }

 private:
  enum class State { Open, Holding, Quiet };
  struct Sent {
    uint64_t index;
    uint8_t original, toChip;
    long command;
  };

  // Bytes go to the line one at a time, so that a fault starting at a command finds the
  // command's bytes not yet sent.
  void pass() {
    // One byte at a time: a new byte goes only when the line has none pending, and none after the
    // vanish command begins.
    while (m_state == State::Open && !m_pending.empty() && !m_faults.vanishNow() && m_line.pending() == 0) {
      m_line.send(m_pending.front());
      m_pending.pop_front();
    }
  }

  // Echoes arrive in send order, so records older than the index are dropped; nullptr when no
  // record has that index.
  const Sent* sent(uint64_t index) {
    while (!m_sent.empty() && m_sent.front().index < index) m_sent.pop_front();
    return !m_sent.empty() && m_sent.front().index == index ? &m_sent.front() : nullptr;
  }

  Chip& m_chip;
  ky::sim::SerialLine m_line;
  ky::sim::LinkFaults m_faults;
  bool m_hold, m_verbose;
  State m_state = State::Open;
  // Host bytes not yet handed to the line.
  std::deque<uint8_t> m_pending;
  // Bytes sent but not yet heard back, oldest first.
  std::deque<Sent> m_sent;
};

// Writes what it can; the rest waits for the next round (the host may be slow to read).
void writeOut(int fd, std::string& out) {
  while (!out.empty()) {
    // The master is non-blocking, so a full terminal returns an error and the rest stays in out
    // for the next round.
    ssize_t n = ::write(fd, out.data(), out.size());
    if (n <= 0) return;
    out.erase(0, static_cast<size_t>(n));
  }
}

int serve(Chip& chip, Bridge& bridge, Terminal& terminal, const Options& o) {
  // Instruction cycles are a quarter of the crystal: 4 MHz gives one million per second.
  const double cyclesPerSecond = chip.crystal() / 4;
  // short slices keep the turnaround between the host's byte and the chip's answer small
  const uint64_t slice = std::max<uint64_t>(1, static_cast<uint64_t>(cyclesPerSecond / 5000));  // 0.2 ms
  auto wallStart = Clock::now();
  uint64_t cycleStart = chip.cycles();
  std::string out;
  while (!g_stop) {
    if (g_reset.exchange(false)) {
      bridge.reset();
      wallStart = Clock::now();
      cycleStart = chip.cycles();
    }
    uint64_t target = chip.cycles() + slice;
    timespec wait{0, 0};
    if (o.speed > 0) {
      double elapsed = std::chrono::duration<double>(Clock::now() - wallStart).count();
      // The cycles that should have run by now at the requested speed since the last reset.
      target = cycleStart + static_cast<uint64_t>(elapsed * o.speed * cyclesPerSecond);
      // More than 500 slices behind, which is 100 ms at 4 MHz, the start is moved forward so only
      // one slice runs and the backlog is dropped instead of chased.
      if (target > chip.cycles() + 500 * slice) {  // far behind: the machine is slower than asked
        cycleStart += target - chip.cycles() - slice;
        target = chip.cycles() + slice;
      }
      // Ahead of the clock, ppoll waits 0.1 ms for the host; otherwise the zero timeout only
      // checks for input.
      if (target <= chip.cycles()) wait.tv_nsec = 100000;  // ahead of the clock
    }
    pollfd p{terminal.master, POLLIN, 0};
    // The signal handlers have no SA_RESTART, and ppoll returns when interrupted, so a stop or
    // reset is seen within one round.
    if (::ppoll(&p, 1, &wait, nullptr) > 0 && (p.revents & POLLIN)) {
      uint8_t buffer[256];
      ssize_t n;
      while ((n = ::read(terminal.master, buffer, sizeof buffer)) > 0)
        bridge.fromHost(buffer, static_cast<size_t>(n));
    }
    // Runs at most one slice, so host bytes are read again soon.
    if (target > chip.cycles()) chip.run(std::min(target - chip.cycles(), slice));
    out += bridge.toHost();
    // Checked after toHost, so a vanish that began in this round's bytes ends the run at once; the
    // link is removed here because the closed master stops main from removing it again.
    if (bridge.vanished()) {
      terminal.close();
      if (!o.link.empty()) ::unlink(o.link.c_str());
      std::cerr << "ky-target: the terminal vanished (fault vanish@" << o.faults.vanishAt << ")\n";
      return 0;
    }
    writeOut(terminal.master, out);
  }
  return 0;
}

bool isPinName(const std::string& name) {
  // Accepts RA0 to RE7 and GP0 to GP7: "RB3" passes, "RB8" and "RB10" do not.
  return name.size() == 3 &&
         ((name[0] == 'R' && name[1] >= 'A' && name[1] <= 'E') || name.starts_with("GP")) && name[2] >= '0' &&
         name[2] <= '7';
}

// The state the run ended in, for a test: "XV = 7", "RB3 = 1", "NAME = ?" for an unknown name.
void report(Chip& chip, const std::vector<std::string>& names, FILE* out) {
  for (const std::string& name : names) {
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Pin names are matched in upper case, but a variable is looked up by the name as given.
    Pin* pin = isPinName(upper) ? chip.pin(upper) : nullptr;
    std::optional<uint32_t> address = pin ? std::nullopt : chip.address(name);
    // A name that is a pin never falls back to a variable.
    if (pin) std::fprintf(out, "%s = %d\n", name.c_str(), pin->level() ? 1 : 0);
    else if (address && chip.ram(*address) >= 0)
      std::fprintf(out, "%s = %d\n", name.c_str(), chip.ram(*address));
    else std::fprintf(out, "%s = ?\n", name.c_str());
  }
  std::fflush(out);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // --help and --version are answered before any other parsing.
  if (auto code = ky::answerInfoOption(args, kHelp, std::cout)) return *code;
  Options o;
  if (!parseOptions(args, o)) return ky::kExitUsage;

  std::string error;
  std::unique_ptr<Chip> chip = Chip::load(o.device, o.hex, error);
  if (!chip) {
    std::cerr << "ky-target: " << error << "\n";
    return 1;
  }
  chip->setCrystal(o.xtalMHz * 1e6);
  Pin* pin = chip->pin(o.loaderPin);
  if (!pin) {
    std::cerr << "ky-target: the " << o.device << " has no pin " << o.loaderPin << "\n";
    // A pin the part lacks is a command-line error, so exit code 2.
    return 2;
  }
  Terminal terminal;
  if (!terminal.open()) {
    std::cerr << "ky-target: no pseudo-terminal: " << std::strerror(errno) << "\n";
    return 1;
  }
  if (!o.link.empty()) {
    ::unlink(o.link.c_str());
    if (::symlink(terminal.path.c_str(), o.link.c_str()) != 0) {
      std::cerr << "ky-target: cannot link " << o.link << ": " << std::strerror(errno) << "\n";
      return 1;
    }
  }
  Bridge bridge(*chip, *pin, o);
  // Sets the hold state before the first slice runs.
  bridge.reset();

  struct sigaction stop {
  }, reset{};
  stop.sa_handler = onStop;
  reset.sa_handler = onReset;
  sigaction(SIGINT, &stop, nullptr);
  sigaction(SIGTERM, &stop, nullptr);
  sigaction(SIGUSR1, &reset, nullptr);

  // endl flushes the path before stdout is redirected below.
  std::cout << terminal.path << std::endl;
  // what gpsim says while it runs is no line for a reader of the path or the report
  FILE* results = ::fdopen(::dup(STDOUT_FILENO), "w");
  ::dup2(STDERR_FILENO, STDOUT_FILENO);
  int status = serve(*chip, bridge, terminal, o);
  if (results) {
    report(*chip, o.reports, results);
    std::fclose(results);
  }
  // Skips the unlink when serve already closed the terminal and removed the link.
  if (!o.link.empty() && terminal.master >= 0) ::unlink(o.link.c_str());
  terminal.close();
  return status;
}
