// ky-board: a virtual programmer board on a pseudo-terminal. It prints the terminal's path and
// answers the programmer protocol until interrupted; see --help.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "common/cli.h"
#include "common/devicetable.h"
#include "programmer/board/ptyboard.h"

namespace {

// Written by the signal handler and read by the loop in line.run between polls, so a signal ends
// serving within one poll timeout.
std::atomic<bool> g_stop{false};

void onSignal(int) { g_stop = true; }

// The exit codes listed here are the ones main returns: 2 when parsing fails, 1 when the terminal
// cannot be opened or a load or dump fails.
const char* kUsage =
    "usage: ky-board [options]\n"
    "  --device NAME        part in the socket (default 16F84)\n"
    "  --date YYYYMMDD      firmware date answered to identify (default 20080912)\n"
    "  --date-bytes A,B     the two date bytes as numbers instead\n"
    "  --mode P|S|s         mode answered to identify ('s': the other board variant)\n"
    "  --osccal WORD        calibration word of parts that have one\n"
    "  --otp-status N       first blank-check byte of the 16C5x parts (default 255)\n"
    "  --load FILE          device contents from a HEX/OBJ file\n"
    "  --dump FILE          device contents to a HEX/OBJ file on exit\n"
    "  --link PATH          also make PATH a symbolic link to the terminal\n"
    "  --drop N             lose every N-th byte sent\n"
    "  --corrupt N          invert every N-th byte sent\n"
    "  --delay MS           wait MS milliseconds before each answer\n"
    "  --silent-after N     answer nothing after N received bytes\n"
    "  --stuck ADDR         the program word at ADDR keeps its value when written\n"
    "  --pace               send at the line's real byte rate\n"
    "  --verbose            log every byte on standard error\n"
    "  --help               this text\n"
    "  --version            the version\n"
    "exit codes:\n"
    "  0  stopped by SIGINT or SIGTERM\n"
    "  1  no pseudo-terminal, or --load/--dump could not read or write its file\n"
    "  2  wrong command line\n";

// Empty load, dump and link paths mean the option was not given; board and faults go to PtyBoard
// unchanged.
struct Options {
  ky::BoardConfig board;
  ky::FaultPlan faults;
  std::string load, dump, link;
  bool verbose = false;
};

// Base 0 takes "0x1F", "017" and "12"; an empty text or anything left over, such as "12k", fails.
bool parseNumber(const char* text, long& value) {
  char* end = nullptr;
  value = std::strtol(text, &end, 0);
  return end && *end == '\0' && end != text;
}

// Options that take a value: each returns false when the value does not fit.
bool applyOption(const std::string& name, const char* value, Options& o) {
  long n = 0;
  if (name == "--device") {
    // An unknown name yields kNoDevice, which turns into a bad option.
    o.board.device = ky::deviceNumberByName(value);
    return o.board.device != ky::kNoDevice;
  }
  if (name == "--date") return ky::encodeFirmwareDate(value, o.board.dateA, o.board.dateB);
  if (name == "--date-bytes") {
    int a = 0, b = 0;  // %i takes decimal, 0x hexadecimal and 0 octal, and writes an int
    // Both values must be present, separated by a comma, and must fit in a byte.
    if (std::sscanf(value, "%i,%i", &a, &b) != 2 || a < 0 || b < 0 || a > 255 || b > 255) return false;
    o.board.dateA = static_cast<uint8_t>(a);
    o.board.dateB = static_cast<uint8_t>(b);
    return true;
  }
  if (name == "--mode") {
    // Exactly one character, and it must be one of P, S or s.
    if (std::strlen(value) != 1 || !std::strchr("PSs", value[0])) return false;
    o.board.modeOverride = value[0];
    return true;
  }
  // An empty argument is refused as a path.
  if (name == "--load") return !(o.load = value).empty();
  if (name == "--dump") return !(o.dump = value).empty();
  if (name == "--link") return !(o.link = value).empty();
  // Every option from here on takes a non-negative number; an unknown name with a valid number
  // reaches the final else and fails.
  if (!parseNumber(value, n) || n < 0) return false;
  // Kept to 14 bits, so 0x13480 becomes 0x3480; the board masks it again to 12 bits on 12-bit
  // parts.
  if (name == "--osccal") o.board.calibrationWord = static_cast<int>(n & 0x3FFF);
  else if (name == "--otp-status") o.board.otpStatus = static_cast<int>(n & 0xFF);
  else if (name == "--drop") o.faults.dropEvery = static_cast<int>(n);
  else if (name == "--corrupt") o.faults.corruptEvery = static_cast<int>(n);
  else if (name == "--delay") o.faults.delay = std::chrono::milliseconds(n);
  else if (name == "--silent-after") o.faults.silentAfter = n;
  else if (name == "--stuck") o.board.stuckWord = static_cast<int>(n);
  else return false;
  return true;
}

// The two flags take no value; every other option consumes the next argument, and a name that is
// last or whose value is refused prints the usage and fails.
bool parseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string name = argv[i];
    if (name == "--pace") o.faults.pace = true;
    else if (name == "--verbose") o.verbose = true;
    else if (i + 1 < argc && applyOption(name, argv[i + 1], o)) ++i;
    else {
      std::cerr << "ky-board: bad option " << name << "\n" << kUsage;
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Handles the info options before parsing; when one was answered, main exits with the code it
  // gives.
  if (auto code = ky::answerInfoOption(std::vector<std::string>(argv + 1, argv + argc), {"ky-board", kUsage},
                                       std::cout))
    return *code;
  Options options;
  if (!parseOptions(argc, argv, options)) return 2;

  ky::PtyBoard line(options.board, options.faults);
  if (!line.open()) {
    std::perror("ky-board: pseudo-terminal");
    return 1;
  }
  if (!options.load.empty()) {
    bool loaded = false;
    // The loop is not running yet; the lock is simply the board's only way in.
    line.withBoard([&](ky::VirtualBoard& b) { loaded = b.loadHex(options.load); });
    if (!loaded) {
      std::cerr << "ky-board: cannot read " << options.load << "\n";
      return 1;
    }
  }
  if (!options.link.empty()) {
    ::unlink(options.link.c_str());
    if (::symlink(line.path().c_str(), options.link.c_str()) != 0) std::perror("ky-board: link");
  }
  if (options.verbose)
    line.onByte = [](bool received, uint8_t b) {
      // "<" marks a byte the board received, ">" a byte it sent.
      std::fprintf(stderr, "%s %02X\n", received ? "<" : ">", b);
    };

  // Installed before the path is printed, so a script that stops the board as soon as it reads the
  // path gets a clean exit with status 0.
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);

  // Flushed, so a process reading standard output gets the path before serving starts.
  std::cout << line.path() << std::endl;
  line.run(g_stop);

  int status = 0;
  if (!options.dump.empty()) {
    line.withBoard([&](ky::VirtualBoard& b) {
      if (!b.dumpHex(options.dump)) {
        std::cerr << "ky-board: cannot write " << options.dump << "\n";
        status = 1;
      }
    });
  }
  // Removed on every exit after serving, even when creating the link failed; unlinking a missing
  // path does no harm.
  if (!options.link.empty()) ::unlink(options.link.c_str());
  return status;
}
