// ky-target: a simulated chip whose loader pin is a pseudo-terminal. The host's bytes go onto the
// pin at the line's rate through the cable's resistor; what the wire carries (the host's own
// bytes, as a one-wire cable echoes them, and the chip's answers) comes back. See --help.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "common/cli.h"
#include "simulator/engine/chip.h"
#include "simulator/engine/uart.h"
#include "simulator/target/linkfaults.h"

namespace {

using Clock = std::chrono::steady_clock;
using ky::sim::Chip;
using ky::sim::Pin;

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
  double xtalMHz = 4;
  double speed = 1;  // 0: as fast as it goes
  bool holdLoader = false, verbose = false;
  ky::sim::FaultPlan faults;
};

bool parsePositive(const char* text, double& value) {
  char* end = nullptr;
  value = std::strtod(text, &end);
  return end && *end == '\0' && end != text && value > 0 && std::isfinite(value);
}

bool applyOption(const std::string& name, const char* value, Options& o) {
  if (name == "--device") return !(o.device = value).empty();
  if (name == "--hex") return !(o.hex = value).empty();
  if (name == "--loader-pin") return !(o.loaderPin = value).empty();
  if (name == "--link") return !(o.link = value).empty();
  if (name == "--xtal") return parsePositive(value, o.xtalMHz);
  if (name == "--speed") {
    if (std::string(value) == "max") return (o.speed = 0, true);
    return parsePositive(value, o.speed);
  }
  if (name == "--fault") return o.faults.add(value);
  return false;
}

bool parseOptions(const std::vector<std::string>& args, Options& o) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& name = args[i];
    if (name == "--hold-loader") o.holdLoader = true;
    else if (name == "--verbose") o.verbose = true;
    else if (!name.starts_with("--")) {
      std::cerr << "ky-target: unexpected argument " << name << "\n" << kUsage;
      return false;
    } else if (i + 1 < args.size() && applyOption(name, args[i + 1].c_str(), o)) ++i;
    else if (i + 1 < args.size() && (name == "--fault" || name == "--xtal" || name == "--speed")) {
      std::cerr << "ky-target: bad value for " << name << ": " << args[i + 1] << "\n" << kUsage;
      return false;
    } else if (i + 1 >= args.size() && name.starts_with("--") && name != "--hold-loader") {
      std::cerr << "ky-target: " << name << " needs a value\n" << kUsage;
      return false;
    } else {
      return ky::refuseOption(name, kHelp, std::cerr) == 0;
    }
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
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return false;
    const char* name = ::ptsname(master);
    if (!name) return false;
    path = name;
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    slave = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) return false;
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

class Bridge {
 public:
  Bridge(Chip& chip, Pin& pin, const Options& o)
      : m_chip(chip),
        m_pin(pin),
        m_format{kLoaderBaud},
        m_tx(m_format, chip.crystal() / 4),
        m_rx(m_format, chip.crystal() / 4),
        m_faults(o.faults),
        m_hold(o.holdLoader),
        m_verbose(o.verbose) {
    m_pin.onChange = [this](uint64_t cycle, bool level) {
      m_rx.edge(cycle, level);
      m_lastChange = cycle;
    };
  }

  void reset() {
    m_chip.reset();
    m_tx.clear();
    m_sent.clear();
    m_faults.restart();
    m_state = m_hold ? State::Holding : State::Open;
    drive();
  }

  void fromHost(const uint8_t* bytes, size_t n) {
    m_pending.insert(m_pending.end(), bytes, bytes + n);
    if (m_state == State::Holding && !m_pending.empty()) {
      m_state = State::Quiet;  // the host speaks: let the pin go
      m_lastChange = m_chip.cycles();
      drive();
    }
    feed();
  }

  // Between runs of the chip: the end of a hold, and the bytes decoded since the last call.
  std::string toHost() {
    const uint64_t now = m_chip.cycles();
    m_rx.advance(now);
    if (m_state == State::Quiet && m_pin.level() && !m_rx.busy() &&
        static_cast<double>(now - m_lastChange) >= 1.5 * frameTicks()) {
      m_state = State::Open;
      m_rx.take();
      feed();
    }
    std::string out;
    for (const ky::sim::UartByte& b : m_rx.take()) {
      if (m_state != State::Open) continue;  // the wire while held belongs to nobody
      while (!m_sent.empty() && static_cast<double>(m_sent.front().start) + 2 * frameTicks() < static_cast<double>(b.tick))
        m_sent.pop_front();  // an echo drowned in a collision
      if (!m_sent.empty() && std::fabs(static_cast<double>(b.tick) - static_cast<double>(m_sent.front().start)) <= m_tx.bitTicks()) {
        Sent s = m_sent.front();
        m_sent.pop_front();
        if (m_verbose) std::fprintf(stderr, "> %02X\n", s.original);
        if (auto e = m_faults.echo(s.original, s.command)) out.push_back(static_cast<char>(*e));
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
    uint64_t start;
    uint8_t original;
    long command;
  };

  double frameTicks() const { return m_format.frameBits() * m_tx.bitTicks(); }

  void drive() {
    bool level = m_state == State::Holding ? false : m_tx.level(m_chip.cycles());
    if (m_driven == static_cast<int>(level)) return;
    m_pin.drive(level, kCableOhms);
    m_driven = level;
  }

  // The next of the host's bytes goes onto the line once the one before has ended.
  void feed() {
    const uint64_t now = m_chip.cycles();
    if (m_state != State::Open || m_pending.empty() || !m_tx.idle(now) || m_faults.vanishNow()) return;
    uint8_t original = m_pending.front();
    m_pending.pop_front();
    uint8_t toChip = m_faults.fromHost(original);
    if (m_faults.vanishNow()) return;
    std::vector<uint64_t> edges = m_tx.send(toChip, now);
    m_sent.push_back({edges.front(), original, m_faults.command()});
    for (size_t i = 0; i + 1 < edges.size(); ++i) m_chip.at(edges[i], [this] { drive(); });
    m_chip.at(edges.back(), [this] {
      drive();
      feed();
    });
  }

  Chip& m_chip;
  Pin& m_pin;
  ky::sim::UartFormat m_format;
  ky::sim::UartTransmitter m_tx;
  ky::sim::UartReceiver m_rx;
  ky::sim::LinkFaults m_faults;
  bool m_hold, m_verbose;
  State m_state = State::Open;
  int m_driven = -1;  // not yet
  uint64_t m_lastChange = 0;
  std::deque<uint8_t> m_pending;
  std::deque<Sent> m_sent;
};

// Writes what it can; the rest waits for the next round (the host may be slow to read).
void writeOut(int fd, std::string& out) {
  while (!out.empty()) {
    ssize_t n = ::write(fd, out.data(), out.size());
    if (n <= 0) return;
    out.erase(0, static_cast<size_t>(n));
  }
}

int serve(Chip& chip, Bridge& bridge, Terminal& terminal, const Options& o) {
  const double cyclesPerSecond = chip.crystal() / 4;
  const uint64_t slice = std::max<uint64_t>(1, static_cast<uint64_t>(cyclesPerSecond / 500));  // 2 ms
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
    int waitMs = 0;
    if (o.speed > 0) {
      double elapsed = std::chrono::duration<double>(Clock::now() - wallStart).count();
      target = cycleStart + static_cast<uint64_t>(elapsed * o.speed * cyclesPerSecond);
      if (target > chip.cycles() + 50 * slice) {  // far behind: the machine is slower than asked
        cycleStart += target - chip.cycles() - slice;
        target = chip.cycles() + slice;
      }
      if (target <= chip.cycles()) waitMs = 1;
    }
    pollfd p{terminal.master, POLLIN, 0};
    if (::poll(&p, 1, waitMs) > 0 && (p.revents & POLLIN)) {
      uint8_t buffer[256];
      ssize_t n;
      while ((n = ::read(terminal.master, buffer, sizeof buffer)) > 0) bridge.fromHost(buffer, static_cast<size_t>(n));
    }
    if (target > chip.cycles()) chip.run(std::min(target - chip.cycles(), slice));
    out += bridge.toHost();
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

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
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
  bridge.reset();

  struct sigaction stop{}, reset{};
  stop.sa_handler = onStop;
  reset.sa_handler = onReset;
  sigaction(SIGINT, &stop, nullptr);
  sigaction(SIGTERM, &stop, nullptr);
  sigaction(SIGUSR1, &reset, nullptr);

  std::cout << terminal.path << std::endl;
  // what gpsim says while it runs is no line for a reader of the path
  ::dup2(STDERR_FILENO, STDOUT_FILENO);
  int status = serve(*chip, bridge, terminal, o);
  if (!o.link.empty() && terminal.master >= 0) ::unlink(o.link.c_str());
  terminal.close();
  return status;
}
