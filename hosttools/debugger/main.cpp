// Di_REZOR: the debugger, started by the editor with the base name.
//   Di_REZOR [--port DEV] [--wait SECONDS] [--run-wait SECONDS] [--console] BASE
#include <signal.h>

#include <QApplication>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "common/cli.h"
#include "common/paths.h"
#include "hosttools/debugger/console.h"
#include "hosttools/debugger/start.h"
#include "hosttools/loader/job.h"
#include "programmer/frontend/ops/settings.h"
#include "programmer/serial/serial.h"
#include "rezorform.h"

namespace {

// Set only by the SIGTERM handler and read by the window's 100 ms timer. The handler touches
// nothing but this atomic flag, and the window is closed from the Qt event loop instead.
std::atomic<bool> g_closeRequest{false};
void onCloseRequest(int) { g_closeRequest = true; }

// answerInfoOption prints this for --help. The exit codes listed here match the DebugExit values
// the console and the window return.
const ky::ProgramHelp kHelp = {
    "Di_REZOR",
    "usage: Di_REZOR [--port DEV] [--wait SECONDS] [--run-wait SECONDS] [--console] BASE\n"
    "Debugs a program built with $DEBUG on the chip, through its loader pin: stops at BASIC lines,\n"
    "steps statement by statement, shows and changes the DEFINEd variables. Reads BASE.LST (the\n"
    "statements' addresses), BASE.tds (the variables) and BASE.bas with its include files.\n"
    "Without --console a window \"Di_Rezor\" shows the source, the breakpoints and the variables.\n"
    "options:\n"
    "  --port DEV          the serial port of the loader cable (a ky-target terminal works too)\n"
    "  --wait SECONDS      how long to wait for the chip at the start (5)\n"
    "  --run-wait SECONDS  how long run waits for a breakpoint before it says the program runs (10)\n"
    "  --console           no window: commands on standard input, one line of output per answer\n"
    "  --help              this text\n"
    "  --version           the version\n"
    "commands (--console):\n"
    "  break LINE | break FILE:LINE   a breakpoint (four at most); a line without a statement\n"
    "                                 takes the next statement's, and says so\n"
    "  delete N                       deletes breakpoint N\n"
    "  run                            on to the next breakpoint\n"
    "  step                           on to the next statement\n"
    "  print VAR | print VAR(I)       a variable, an array (or one element)\n"
    "  set VAR = VALUE                writes a variable (or VAR(I) = VALUE)\n"
    "  eeprom ADDR [N]                N bytes (1) of the data EEPROM from ADDR\n"
    "  where                          the line the chip stands at\n"
    "  quit                           no more stops: the program runs on (also at the input's end)\n"
    "exit codes:\n"
    "  0  done\n"
    "  1  the chip stopped answering as the protocol says (a lost byte, the cable)\n"
    "  2  wrong command line\n"
    "  3  no BASE.LST, or the program was built without $DEBUG\n"
    "  4  the port cannot be opened\n"
    "  5  no chip answered at the start\n"
    "  6  a command was refused (see standard error)\n"};

// Used when neither --port nor the download tool's settings name a port. It takes the first port
// the serial class lists after a refresh, or /dev/ttyS0 if none is listed.
std::string defaultPort() {
  ky::TCustomSerial ports;
  ports.refreshPorts();
  return ports.anyPort() ? ports.Ports().front() : "/dev/ttyS0";
}

// The port must open, or the exit code is 4, and a chip must answer within --wait, or it is 5.
// Only then are commands read from standard input, and their exit code becomes the program's.
int runConsole(const ky::host::DebugStart& start, const ky::host::DebugProgram& program) {
  ky::TSerial port;
  if (std::string reason; !ky::host::openLoaderPort(port, start.port, reason)) {
    std::cerr << "Di_REZOR: cannot open " << start.port << ": " << reason << std::endl;
    return ky::host::kDebugPort;
  }
  // The session refers to both program and port, and both outlive it because they stay in scope
  // until runConsoleCommands returns.
  ky::host::DebugSession session(program, port);
  if (ky::host::LinkStatus s = session.connect(start.connectWithin); s != ky::host::LinkStatus::Ok) {
    std::cerr << "Di_REZOR: no chip answers on " << start.port << " (" << ky::host::linkStatusText(s)
              << "): is the program built with $DEBUG on the chip, "
              << "the cable on its loader pin, and is nothing else using the port?" << std::endl;
    return ky::host::kDebugNoChip;
  }
  return ky::host::runConsoleCommands(program, session, std::cin, std::cout, std::cerr, start.runWithin);
}

}  // namespace

// Help and version end the program at once, and a bad command line exits with 2. The program files
// are loaded before the mode is chosen: the console refuses a load fault with exit 3, while the
// window opens anyway and shows the fault.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (auto code = ky::answerInfoOption(args, kHelp, std::cout)) return *code;
  ky::host::DebugStart start;
  if (!ky::host::parseDebugArguments(args, start)) return ky::host::kDebugUsage;
  const std::string folder = ky::programFolder();
  if (!start.portGiven) {
    // the cable is the download tool's: its last port is the debugger's too
    auto settings = ky::host::readDaduSettings(ky::settingsReadPath(folder, ky::host::kDaduSettingsFile));
    // An empty port in the settings counts as no port.
    start.port = settings.port.empty() ? defaultPort() : settings.port;
  }
  ky::host::DebugProgram program;
  const ky::host::ProgramFault fault = program.load(start.base);
  if (start.console) {
    if (fault != ky::host::ProgramFault::None) {
      std::cerr << ky::host::programFaultText(fault, start.base) << std::endl;
      return ky::host::kDebugFile;
    }
    return runConsole(start, program);
  }
  // Only the window path prepares the runtime folder and creates a QApplication, so --console
  // needs no display.
  ky::preparePrivateRuntimeDir();
  QApplication app(argc, argv);
  RezorForm form(start, program, fault);
  // the editor's close request (SIGTERM) closes the window as the user would: the chip runs on
  // and the port is free for the programmer or the download tool
  struct sigaction action {};
  // sa_flags and sa_mask stay zero from the value-initialisation above.
  action.sa_handler = onCloseRequest;
  sigaction(SIGTERM, &action, nullptr);
  QTimer closer;
  // The timeout runs in the GUI thread, where closing the form is allowed. Closing goes through
  // closeEvent, which releases the chip before the port is freed.
  QObject::connect(&closer, &QTimer::timeout, &form, [&form] {
    if (g_closeRequest) form.close();
  });
  closer.start(100);
  form.show();
  // Connecting is queued after show(), so the window appears before the blocking wait for the
  // chip.
  form.connectLater();
  // A nonzero result from the event loop itself gives 1. Otherwise the result is the window's own
  // code: 0, or the DebugExit value it last set.
  return app.exec() == 0 ? form.exitCode() : 1;
}
