// Ky_RUR16: the programmer window, started by the editor with the project's base name.
//   Ky_RUR16 [--port PATH] [--device N|NAME] [--remote CMD,CMD,...] [file]
// With --remote the commands run one after the other without questions, each prints one result
// line, and the exit code is 0 when all of them succeeded; no display is needed for that.
#include <QApplication>
#include <QStringList>
#include <cstdio>
#include <cstdlib>

#include "formxky.h"
#include "programmer/devicetable.h"
#include "programmer/frontend/ops/remote.h"

namespace {

constexpr const char* kUsage =
    "usage: Ky_RUR16 [--port PATH] [--device N|NAME] [--remote CMD,CMD,...] [file]\n"
    "  remote commands: ERASE, PROGCODE, PROGDATA, SAVE, SERIAL n, QUIT\n";

bool wantsRemote(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--remote") return true;
  return false;
}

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
      if (start.device == ky::kNoDevice) return std::fprintf(stderr, "unknown device: %s\n", qPrintable(args[i])), false;
    } else if (a == "--remote" && hasValue) {
      for (const std::string& c : ky::frontend::splitRemoteList(args[++i].toStdString()))
        start.remoteCommands << QString::fromStdString(c);
      if (start.remoteCommands.isEmpty()) return std::fputs("no remote commands\n", stderr), false;
    } else if (a.startsWith("--")) {
      return std::fputs(kUsage, stderr), false;
    } else if (start.fileArgument.isEmpty()) {
      start.fileArgument = a;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // A remote run serves scripts: it must not need a display.
  if (wantsRemote(argc, argv) && std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  FrontendStart start;
  start.programFolder = QCoreApplication::applicationDirPath() + "/";
  if (!parseArguments(app.arguments(), start)) return 2;

  TFormXKy form(start);
  const bool remote = form.remoteMode();
  form.remoteOutput = [](const QString& line) {
    std::fputs((line + "\n").toUtf8().constData(), stdout);
    std::fflush(stdout);
  };
  if (remote) {
    form.reportHook = [](ky::frontend::Severity severity, const QString& text) {
      if (severity != ky::frontend::Severity::Information)
        std::fputs((QString(text).replace("\n\r", " ") + "\n").toUtf8().constData(), stderr);
    };
  }
  int exitCode = -1;
  QObject::connect(&form, &TFormXKy::finished, &app, [&](int code) {
    exitCode = code;
    app.exit(code);
  });
  if (!remote) form.show();
  form.FormActivate();
  if (exitCode >= 0) return exitCode;
  int code = app.exec();
  return exitCode >= 0 ? exitCode : code;
}
