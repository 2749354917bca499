// Ky_RUR16: the programmer window, started by the editor with the project's base name.
//   Ky_RUR16 [--port PATH] [--device N|NAME] [--remote CMD,CMD,...] [file]
// With --remote the commands run one after the other without questions, each prints one result
// line, and the exit code is 0 when all of them succeeded; no display is needed for that.
#include <QApplication>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "common/cli.h"
#include "common/devicetable.h"
#include "common/paths.h"
#include "common/textfile.h"
#include "programmer/frontend/ops/remote.h"
#include "programmerwindow.h"

namespace {

const ky::ProgramHelp kHelp = {
    "Ky_RUR16",
    "usage: Ky_RUR16 [--port PATH] [--device N|NAME] [--remote CMD,CMD,...] [file]\n"
    "The programmer window for file (NAME.OBJ or NAME.HEX); with --remote no window: the\n"
    "commands run one after the other, each printing one result line.\n"
    "options:\n"
    "  --port PATH     the programmer's serial port (a ky-board terminal works too)\n"
    "  --device N|NAME the part in the socket, by number or name\n"
    "  --remote LIST   ERASE, PROGCODE, PROGDATA, VERIFY, SAVE, SERIAL n, QUIT, separated by commas\n"
    "  --help          this text\n"
    "  --version       the version\n"
    "exit codes:\n"
    "  0  window closed, or every remote command succeeded\n"
    "  1  a remote command failed, or the programmer could not be reached\n"
    "  2  wrong command line\n"};

int deviceArgument(const QString& text) {
  bool number = false;
  int n = text.toInt(&number);
  if (number) return ky::deviceInfo(n) ? n : ky::kNoDevice;
  return ky::deviceNumberByName(text.toStdString());
}

// Fills `start` from the arguments; false (after a message) when they do not fit.
bool parseArguments(const QStringList& args, FrontendStart& start) {
  for (int i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--port" && hasValue) {
      start.port = args[++i];
    } else if (a == "--device" && hasValue) {
      start.device = deviceArgument(args[++i]);
      if (start.device == ky::kNoDevice) {
        // The compiler's parts and the parts known only by their symbols (the enhanced core).
        std::vector<std::string> parts;
        for (const char* file : {"Ky_DOD16.PIC", "ENHANCED.EQU"})
          if (auto lines = ky::readLines(ky::programFolder() + file))
            parts.insert(parts.end(), lines->begin(), lines->end());
        std::string why = ky::unprogrammablePartMessage(args[i].toStdString(), parts);
        if (!why.empty()) return std::fprintf(stderr, "%s\n", why.c_str()), false;
        return std::fprintf(stderr, "unknown device: %s\n", qPrintable(args[i])), false;
      }
    } else if (a == "--remote" && hasValue) {
      for (const std::string& c : ky::splitRemoteList(args[++i].toStdString()))
        start.remoteCommands << QString::fromStdString(c);
      if (start.remoteCommands.isEmpty()) return std::fputs("no remote commands\n", stderr), false;
    } else if (a.startsWith("-") && a.size() > 1) {
      return ky::refuseOption(a.toStdString(), kHelp, std::cerr), false;
    } else if (start.fileArgument.isEmpty()) {
      start.fileArgument = a;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (auto code = ky::answerInfoOption(std::vector<std::string>(argv + 1, argv + argc), kHelp, std::cout))
    return *code;
  // The arguments are checked before Qt starts: a wrong one must not depend on a display.
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  FrontendStart start;
  if (!parseArguments(arguments, start)) return ky::kExitUsage;
  // A remote run serves scripts: it must not need a display.
  if (!start.remoteCommands.isEmpty() && std::getenv("QT_QPA_PLATFORM") == nullptr)
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ky::preparePrivateRuntimeDir();
  QApplication app(argc, argv);
  start.programFolder = QCoreApplication::applicationDirPath() + "/";

  ProgrammerWindow form(start);
  const bool remote = form.remoteMode();
  form.remoteOutput = [](const QString& line) {
    std::fputs((line + "\n").toUtf8().constData(), stdout);
    std::fflush(stdout);
  };
  if (remote) {
    form.reportHook = [](ky::Severity severity, const QString& text) {
      if (severity != ky::Severity::Information)
        std::fputs((QString(text).replace("\n\r", " ") + "\n").toUtf8().constData(), stderr);
    };
  }
  int exitCode = -1;
  QObject::connect(&form, &ProgrammerWindow::finished, &app, [&](int code) {
    exitCode = code;
    app.exit(code);
  });
  if (!remote) form.show();
  form.start();
  if (exitCode >= 0) return exitCode;
  int code = app.exec();
  return exitCode >= 0 ? exitCode : code;
}
