// Du_RAZ16 BASE            the virtual board running BASE.HEX
// Du_RAZ16 --gpsim BASE    gpsim's window on BASE.cod
// Du_RAZ16 --console BASE [CYCLES] or [--board FILE] [--script FILE]
//                          headless: gpsim for CYCLES cycles, or the board with a script
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "common/cli.h"
#include "common/paths.h"
#include "common/textfile.h"
#include "simulator/board/boardrun.h"
#include "simulator/gpsimhll/basic_view.h"
#ifdef KY_DU_WINDOW
#include <QApplication>
#include <QMessageBox>

#include "boardwindow.h"
#endif
#include "simulator/simulator.h"

// Passed to posix_spawn, so gpsim inherits this process's environment.
extern char** environ;

namespace {

// The values match the exit codes in the help text; code 3 means the same here as kExitNoHex does
// for the board run.
constexpr int kExitUsage = 1;
constexpr int kExitNoCod = 3;
constexpr int kExitNoGpsim = 4;
constexpr int kExitGpsimFailed = 5;
constexpr int kExitStoppedEarly = 6;
constexpr auto kConsoleTimeLimit = std::chrono::minutes(5);

// The pid of the running gpsim, or -1 when none runs; the signal handler and the watchdog read it.
volatile sig_atomic_t g_child = -1;

// A close request to Du_RAZ16 (the editor's, or Ctrl+C) ends the gpsim it started.
void forwardTermination(int) {
  // A signal that arrives before gpsim starts or after it ends does nothing.
  if (g_child > 0) ::kill(static_cast<pid_t>(g_child), SIGTERM);
}

struct Child {
  pid_t pid = -1;
  int output = -1;  // read end of its standard output, when captured
};

// gpsim reads commands from standard input as well and spins when it meets its end, so it gets
// a pipe that stays open (and silent) while it runs.
std::optional<Child> spawn(const std::string& exe, const std::vector<std::string>& args,
                           const std::string& folder, bool captureOutput, int& stdinKeeper) {
  // O_CLOEXEC keeps this process's pipe ends out of gpsim; dup2 clears the flag on the standard
  // descriptors it creates, so those do reach gpsim.
  int in[2], out[2] = {-1, -1};
  if (::pipe2(in, O_CLOEXEC) != 0) return std::nullopt;
  if (captureOutput && ::pipe2(out, O_CLOEXEC) != 0) {
    ::close(in[0]);
    ::close(in[1]);
    return std::nullopt;
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, in[0], STDIN_FILENO);
  if (captureOutput) {
    posix_spawn_file_actions_adddup2(&fa, out[1], STDOUT_FILENO);
    // Errors and normal output share one pipe, so the report and the failure text see both in the
    // order gpsim wrote them.
    posix_spawn_file_actions_adddup2(&fa, out[1], STDERR_FILENO);
  }
  // gpsim runs in the .cod file's folder, which is why callers pass it only the file name.
  posix_spawn_file_actions_addchdir_np(&fa, folder.c_str());
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(exe.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  ::close(in[0]);
  if (captureOutput) ::close(out[1]);
  if (rc != 0) {
    ::close(in[1]);
    if (captureOutput) ::close(out[0]);
    return std::nullopt;
  }
  // The write end of gpsim's standard input is never written to; the caller closes it once gpsim
  // has ended.
  stdinKeeper = in[1];
  return Child{pid, captureOutput ? out[0] : -1};
}

// Retries after EINTR, since the forwarding handler may interrupt the wait. It returns the exit
// status, 128 plus the signal number for a killed process, or -1 when waiting fails.
int waitFor(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string folderOfFile(const std::string& path) {
  std::string f = ky::folderOf(path);
  // A bare file name has an empty folder, so "." is used as the directory to change into.
  return f.empty() ? std::string(".") : f;
}

// A temporary command file for gpsim's -c; removed when the run is over.
struct ScriptFile {
  std::string path;
  explicit ScriptFile(const std::vector<std::string>& lines) {
    char name[] = "/tmp/du_raz16-XXXXXX";
    int fd = ::mkstemp(name);
    if (fd < 0) return;
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    // On a short write the file is removed and path stays empty, which callers test.
    bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    if (written) path = name;
    else ::unlink(name);
  }
  ~ScriptFile() {
    if (!path.empty()) ::unlink(path.c_str());
  }
};

// Appends only the window sections that ~/.gpsim lacks and writes nothing when none are missing or
// HOME is not set.
void addWindowLayout() {
  const char* home = std::getenv("HOME");
  if (!home || !*home) return;
  std::string settings = std::string(home) + "/.gpsim";
  std::string existing = ky::readBytes(settings).value_or("");
  std::string missing = du::missingWindowSections(existing);
  std::string reason;
  // gpsim reads this file at every start: a cut one would cost the user every window setting.
  if (!missing.empty() && !ky::writeFileWhole(settings, existing + missing, &reason))
    std::cerr << "Du_RAZ16: " << settings << " not written: " << reason << "\n";
}

int runWindow(const du::Program& p, const std::string& gpsim) {
  std::string cod = du::codNameForGpsim(p.codPath);
  addWindowLayout();
  std::string processor = p.device.empty() ? std::string() : du::gpsimProcessor(p.device);
  std::vector<std::string> commands = du::powerOnCommands(processor);
  if (std::string basicView = du::basicViewCommand(ky::programFolder()); !basicView.empty())
    commands.push_back(basicView);
  ScriptFile startup(commands);
  std::vector<std::string> args;
  // Without the startup file gpsim is still started on the .cod file, only without those commands.
  if (!startup.path.empty()) args = {"-c", startup.path};
  args.push_back(ky::fileNamePart(cod));
  int keeper = -1;
  auto child = spawn(gpsim, args, folderOfFile(cod), false, keeper);
  if (!child) {
    std::cerr << "Du_RAZ16: gpsim could not be started (" << gpsim << ")\n";
    return kExitGpsimFailed;
  }
  // Set before waiting, so that Ctrl+C or a close request reaches this gpsim.
  g_child = child->pid;
  std::cout << "Du_RAZ16: gpsim on " << cod << (processor.empty() ? "" : ", processor " + processor)
            << std::endl;
  int status = waitFor(child->pid);
  g_child = -1;
  ::close(keeper);
  // Any nonzero status, including -1 from a failed wait or a signal, is reported as a gpsim
  // failure.
  return status == 0 ? 0 : kExitGpsimFailed;
}

int runConsole(const du::Program& p, const std::string& gpsim, long cycles) {
  std::vector<za::TdsVariable> vars = du::programVariables(p.base);
  std::string processor = p.device.empty() ? std::string() : du::gpsimProcessor(p.device);
  ScriptFile script(du::consoleScript(processor, cycles, vars));
  if (script.path.empty()) {
    std::cerr << "Du_RAZ16: cannot write a command file in /tmp\n";
    return kExitGpsimFailed;
  }
  std::string cod = du::codNameForGpsim(p.codPath);
  int keeper = -1;
  auto child = spawn(gpsim, {"-i", "-S", "disable", "-c", script.path, ky::fileNamePart(cod)},
                     folderOfFile(cod), true, keeper);
  if (!child) {
    std::cerr << "Du_RAZ16: gpsim could not be started (" << gpsim << ")\n";
    return kExitGpsimFailed;
  }
  g_child = child->pid;
  // A run that outlives the limit is ended; its output so far still tells what happened.
  std::thread watchdog([pid = child->pid]() {
    auto until = std::chrono::steady_clock::now() + kConsoleTimeLimit;
    while (std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (g_child != pid) return;
    }
    ::kill(pid, SIGTERM);
  });
  std::string output;
  char buf[4096];
  ssize_t n;
  // Reads until end of file; a read interrupted by a signal is retried.
  while ((n = ::read(child->output, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
    if (n > 0) output.append(buf, static_cast<size_t>(n));
  ::close(child->output);
  int status = waitFor(child->pid);
  g_child = -1;
  watchdog.join();
  ::close(keeper);
  auto report = du::consoleReport(output, vars);
  std::optional<long> ran = du::cyclesRun(output);
  // Checked before the general failure so that a clean exit that fell short gets code 6: with
  // 1000000 cycles asked and 400000 run, this branch is taken.
  if (status == 0 && ran && *ran < cycles) {
    // The values would be those of an earlier moment than the one printed.
    std::cerr << "Du_RAZ16: gpsim stopped after " << *ran << " of " << cycles << " cycles:\n"
              << du::stopNotice(output);
    return kExitStoppedEarly;
  }
  if (status != 0 || !report || !ran) {
    std::cerr << "Du_RAZ16: gpsim did not run " << cod << " to the end (exit " << status << "):\n" << output;
    return kExitGpsimFailed;
  }
  std::cout << "after " << cycles << " cycles:\n";
  for (const std::string& line : *report) std::cout << line << "\n";
  return 0;
}

const ky::ProgramHelp kHelp = {
    "Du_RAZ16",
    "usage: Du_RAZ16 NAME [--board FILE]      the virtual board's window: NAME.HEX with the parts\n"
    "                                         of FILE (else NAME.board, else one proposed from\n"
    "                                         NAME.bas) and the BASIC source\n"
    "       Du_RAZ16 --gpsim NAME             gpsim's window on NAME.cod\n"
    "       Du_RAZ16 --console NAME [CYCLES]  run NAME headless for CYCLES cycles (1000000) and\n"
    "                                         print the variables of NAME.tds\n"
    "       Du_RAZ16 --console NAME [--board FILE] [--script FILE]\n"
    "                                         run NAME.HEX on the virtual board (FILE, else\n"
    "                                         NAME.board, else one proposed from NAME.bas), feed\n"
    "                                         the script's inputs and print LCD, terminal, LEDs,\n"
    "                                         tones, EEPROM and variables at its marks and end\n"
    "options:\n"
    "  --help      this text\n"
    "  --version   the version\n"
    "exit codes:\n"
    "  0  done\n"
    "  1  wrong command line\n"
    "  3  NAME.cod (gpsim) or NAME.HEX (the board) missing, empty or unreadable\n"
    "  4  gpsim not found\n"
    "  5  gpsim failed or did not run the program to the end\n"
    "  6  gpsim stopped before CYCLES cycles (a break, a watchdog reset)\n"
    "  7  gpsim has no model of the part\n"
    "  8  a board or script file that cannot be used (a pin the part lacks, a wrong line)\n"};

int usage() {
  std::cerr << kHelp.text;
  return kExitUsage;
}

#ifdef KY_DU_WINDOW
// The board window; a program that cannot be put on the board is said in a message box too, as
// the editor starts Du_RAZ16 without a console.
int runBoardWindow(const du::Program& p, const std::string& boardFile, int argc, char** argv) {
  auto session = std::make_unique<ky::board::Session>();
  std::string error;
  int code = ky::board::openSession({p.base, p.device, boardFile, ""}, *session, error);
  QApplication app(argc, argv);
  if (code != ky::board::kExitBoardOk) {
    std::cerr << "Du_RAZ16: " << error << "\n";
    QMessageBox::critical(nullptr, "Du_RAZ16", QString::fromLocal8Bit(error.c_str()));
    return code;
  }
  du::BoardWindow window(std::move(session), QString::fromLocal8Bit(p.base.c_str()));
  window.show();
  return app.exec();
}
#endif

// --board FILE and --script FILE, taken out of `args`; false for one without its file.
bool takeBoardOptions(std::vector<std::string>& args, std::string& board, std::string& script, bool& given) {
  for (size_t i = 0; i < args.size();) {
    std::string* into = args[i] == "--board" ? &board : args[i] == "--script" ? &script : nullptr;
    if (!into) {
      ++i;
      continue;
    }
    if (i + 1 >= args.size()) return false;
    *into = args[i + 1];
    given = true;
    args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (auto code = ky::answerInfoOption(args, kHelp, std::cout)) return *code;
  // The mode word counts only as the first argument and is removed before the rest is checked.
  bool console = !args.empty() && args[0] == "--console";
  bool gpsimWindow = !args.empty() && args[0] == "--gpsim";
  if (console || gpsimWindow) args.erase(args.begin());
  std::string boardFile, scriptFile;
  bool boardRun = false;
  // --board cannot go with --gpsim, and --script only works with --console.
  if (!takeBoardOptions(args, boardFile, scriptFile, boardRun) || (boardRun && gpsimWindow) ||
      (!console && !scriptFile.empty()))
    return usage();
  // Only the gpsim console run takes CYCLES after NAME; every other mode takes NAME alone.
  if (args.empty() || args.size() > (console && !boardRun ? 2u : 1u)) return usage();
  if (console && boardRun) {
    du::Program p = du::findProgram(args[0]);
    return ky::board::runBoardConsole({p.base, p.device, boardFile, scriptFile}, std::cout, std::cerr);
  }
#ifdef KY_DU_WINDOW
  // Without --console or --gpsim, NAME opens the board window, with or without --board.
  if (!console && !gpsimWindow) return runBoardWindow(du::findProgram(args[0]), boardFile, argc, argv);
#else
  // In a build without the board window, board options outside --console are refused, and NAME
  // alone opens gpsim's window.
  if (boardRun) return usage();
#endif
  long cycles = du::kDefaultConsoleCycles;
  if (args.size() == 2) {
    char* end = nullptr;
    cycles = std::strtol(args[1].c_str(), &end, 10);
    // Rejects trailing characters and non-positive counts: "10k" and "0" both end in usage.
    if (!end || *end || cycles <= 0) return usage();
  }
  du::Program p = du::findProgram(args[0]);
  if (p.codPath.empty()) {
    std::cerr << "Du_RAZ16: " << p.base
              << ".cod not found: assemble the program first (Za_ZUZ16 writes it)\n";
    return kExitNoCod;
  }
  // gpsim would start on it and show nothing, or run with no program.
  if (auto cod = ky::readBytes(p.codPath); !cod || cod->empty()) {
    std::cerr << "Du_RAZ16: " << p.codPath << " is empty or unreadable: assemble the program again\n";
    return kExitNoCod;
  }
  auto gpsim = du::findGpsim();
  if (!gpsim) {
    std::cerr << "Du_RAZ16: gpsim not found on PATH: install the simulator gpsim (Debian package gpsim)\n";
    return kExitNoGpsim;
  }
  // No SA_RESTART flag is set, so the handlers interrupt blocking calls; waitFor and the read loop
  // retry after EINTR for this reason.
  struct sigaction sa {};
  sa.sa_handler = forwardTermination;
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &sa, nullptr);
  return console ? runConsole(p, *gpsim, cycles) : runWindow(p, *gpsim);
}
