// Ky_Tav: the editor of the Ky suite. `Ky_Tav [FILE.bas | PROJECT.pcl]`
#include <QApplication>
#include <QFileInfo>

#include <iostream>

#include "common/cli.h"
#include "common/paths.h"
#include "editor/mainwindow.h"

namespace {

// The program's name and help text, handed to the option helpers in main.
const ky::ProgramHelp kHelp = {
    "Ky_Tav",
    "usage: Ky_Tav [FILE.bas | PROJECT.pcl]\n"
    "The editor of the Ky suite: eight source tabs, the build chain (F9 compiles, Ctrl+F9\n"
    "compiles and programs) and the starts of programmer, debugger and simulator.\n"
    "Without a file the last project opens again; a source file opens as the main file of a\n"
    "project of its own name.\n"
    "options:\n"
    "  --help     this text\n"
    "  --version  the version\n"
    "Qt's own options (-platform, -style ...) are taken as Qt takes them.\n"
    "exit codes:\n"
    "  0  the window was closed\n"
    "  2  wrong command line\n"};

}  // namespace

int main(int argc, char** argv) {
  // Answered before the window system is asked for, so that it works without a display.
  const std::vector<std::string> args(argv + 1, argv + argc);
  // --help and --version are answered here with the helper's return code, before QApplication is
  // built.
  if (auto code = ky::answerInfoOption(args, kHelp, std::cout)) return *code;
  // An option reported as unknown is refused before any window opens.
  if (const std::string unknown = ky::unknownWindowOption(args); !unknown.empty())
    return ky::refuseOption(unknown, kHelp, std::cerr);
  QApplication app(argc, argv);
  QApplication::setApplicationName("Ky_Tav");
  QApplication::setOrganizationName("ky");
  ky::tav::MainWindow form(ky::programFolder());
  const QStringList qargs = QApplication::arguments();
  // Only the first argument that does not start with '-' is opened. It is made absolute first,
  // since the window works with full paths.
  for (int i = 1; i < qargs.size(); ++i)
    if (!qargs[i].startsWith('-')) {
      form.openOnStart(QFileInfo(qargs[i]).absoluteFilePath().toStdString());
      break;
    }
  form.show();
  return app.exec();
}
