// Zu_DADU: loads a program through the chip's serial loader, started by the editor with the
// quoted base name.
//   Zu_DADU [--port DEV] [--device NAME] [--wait SECONDS] [--console] BASE
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "common/cli.h"
#include "common/paths.h"
#include "dadoform.h"
#include "hosttools/loader/job.h"
#include "programmer/frontend/ops/settings.h"
#include "programmer/serial/serial.h"

namespace {

const ky::ProgramHelp kHelp = {
    "Zu_DADU",
    "usage: Zu_DADU [--port DEV] [--device NAME] [--wait SECONDS] [--console] BASE\n"
    "Loads BASE.OBJ (or BASE.HEX) into a chip through the serial loader of $SELFPRG: reads the\n"
    "words it is about to change, writes only the blocks that differ, reads each back, then sends\n"
    "Q so that the program starts. Without --console a small window does the same.\n"
    "options:\n"
    "  --port DEV      the serial port of the loader cable (a ky-target terminal works too)\n"
    "  --device NAME   the part, when BASE.SRC (the compiler's output) is not beside the file\n"
    "  --wait SECONDS  how long to wait for the loader to answer (10)\n"
    "  --console       no window: messages on standard output\n"
    "  --help          this text\n"
    "  --version       the version\n"
    "exit codes:\n"
    "  0  loaded and started (or the window closed)\n"
    "  1  the download failed or was cancelled (the messages say which words hold what)\n"
    "  2  wrong command line\n"
    "  3  BASE.OBJ/BASE.HEX missing or unusable: nothing was sent\n"
    "  4  the port cannot be opened\n"
    "  5  no loader answered\n"};

// The command line as parsed; portGiven keeps a port chosen by --port from being replaced later by
// the remembered or the detected one.
struct Start {
  ky::host::JobRequest request;
  bool console = false;
  bool portGiven = false;
};

// Walks the arguments once and returns false after printing why, so main exits with the usage
// code. An option takes the next argument only when one follows, so a trailing "--port" falls
// through to the unknown-option branch and is refused there.
bool parseArguments(const std::vector<std::string>& args, Start& start) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--port" && hasValue) {
      start.request.port = args[++i];
      start.portGiven = true;
    } else if (a == "--device" && hasValue) {
      start.request.device = args[++i];
    } else if (a == "--wait" && hasValue) {
      char* end = nullptr;
      double s = std::strtod(args[++i].c_str(), &end);
      // "--wait 2.5" gives 2500 ms; "2s" stops strtod at the s, so *end is not zero and it is
      // refused, as are 0, negative values and anything past an hour.
      if (*end || s <= 0 || s > 3600)
        return std::fprintf(stderr, "Zu_DADU: --wait wants seconds: %s\n", args[i].c_str()), false;
      start.request.options.connectWithin = std::chrono::milliseconds(static_cast<long>(s * 1000));
    } else if (a == "--console") {
      start.console = true;
    } else if (a.starts_with("-") && a.size() > 1) {
      return ky::refuseOption(a, kHelp, std::cerr), false;
    } else if (start.request.base.empty()) {
      start.request.base = a;
    } else {
      return std::fprintf(stderr, "Zu_DADU: one BASE only: %s\n", a.c_str()), false;
    }
  }
  if (start.request.base.empty()) return std::fputs("Zu_DADU: BASE missing\n", stderr), false;
  return true;
}

// "prog.hex" or "prog" both name prog: the editor passes the base name, a user may not.
std::string baseOf(const std::string& argument) {
  const std::string u = ky::upper(argument);
  for (const char* extension : {".HEX", ".OBJ"})
    if (u.ends_with(extension)) return argument.substr(0, argument.size() - 4);
  return argument;
}

std::string defaultPort() {
  ky::TCustomSerial ports;
  ports.refreshPorts();
  // The first port the serial class lists; with none listed, a fixed device name is used.
  return ports.anyPort() ? ports.Ports().front() : "/dev/ttyS0";
}

int runConsole(const Start& start, const ky::MessageTable& messages) {
  // Progress is printed only when it reaches a new tenth: 37 of 120 gives 370 / 120 = 3, printed
  // once as "30% (37/120)", and later calls that still give 3 print nothing. A total of 0 counts
  // as done (100%).
  int shownTenth = -1;
  ky::host::JobHooks hooks;
  hooks.note = [&](const ky::host::Note& note) {
    std::printf("%s\n", ky::host::noteText(messages, note).c_str());
    std::fflush(stdout);
  };
  hooks.progress = [&](int done, int total) {
    int tenth = total > 0 ? done * 10 / total : 10;
    if (tenth == shownTenth) return;
    shownTenth = tenth;
    std::printf("%d%% (%d/%d)\n", tenth * 10, done, total);
    std::fflush(stdout);
  };
  return ky::host::runDownloadJob(start.request, hooks);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // When this returns a code, a help or version option was answered and the program ends with that
  // code.
  if (auto code = ky::answerInfoOption(args, kHelp, std::cout)) return *code;
  Start start;
  if (!parseArguments(args, start)) return ky::kExitUsage;
  start.request.base = baseOf(start.request.base);
  start.request.programFolder = ky::programFolder();
  const std::string settingsPath =
      ky::settingsReadPath(start.request.programFolder, ky::host::kDaduSettingsFile);
  ky::host::DaduSettings settings = ky::host::readDaduSettings(settingsPath);
  // The port comes from --port, else from the saved settings, else from detection.
  if (!start.portGiven) start.request.port = settings.port.empty() ? defaultPort() : settings.port;
  const std::string language = ky::chosenLanguage(settings.language);
  ky::MessageTable messages;
  messages.load(ky::messageFilePath(start.request.programFolder, language, ky::host::kDaduMessages,
                                    ky::host::kDaduMessagesEnglish));
  // Stores the port in the settings read above and writes them back, so the next start uses it.
  auto remember = [&](const std::string& port) {
    settings.port = port;
    ky::host::writeDaduSettings(
        ky::settingsWritePath(start.request.programFolder, ky::host::kDaduSettingsFile), settings);
  };
  if (start.console) {
    int code = runConsole(start, messages);
    // A port that could not be opened, or a file that stopped the job before anything was sent, is
    // not remembered; every other outcome keeps the port, failed downloads included.
    if (code != ky::host::kExitPort && code != ky::host::kExitFile) remember(start.request.port);
    return code;
  }
  ky::preparePrivateRuntimeDir();
  QApplication app(argc, argv);
  DaduForm form(start.request, messages, language == "DE");
  form.show();
  int code = app.exec();
  remember(form.port().toStdString());
  // A nonzero code from the event loop wins. Otherwise a positive form code becomes the exit code,
  // so a failed download in the window still exits with 1, while the form's -1 (no download ended)
  // leaves 0.
  return code == 0 && form.exitCode() > 0 ? form.exitCode() : code;
}
