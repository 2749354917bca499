// Developer tool, not a test: opens the editor on the program folder given, as a user would see
// it after start-up, and saves a picture of the window. Every question is answered "No" and
// every dialog closed, so nothing waits for a user.
//   tav_snapshot PROGRAM_FOLDER OUT.png [WIDTH HEIGHT [ERRORFILE]]
// With an error file, the error dialog for it is pictured too, as OUT.png + ".error.png".
#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <cstdio>

#include "editor/errordialogs.h"
#include "editor/mainwindow.h"

namespace {

struct Silent : ky::tav::Interaction {
  bool askYesNo(QWidget*, const QString&) override { return false; }
  bool error(QWidget*, const QString& text) override {
    std::fprintf(stderr, "error box: %s\n", text.toLocal8Bit().constData());
    return true;
  }
  void information(QWidget*, const QString&, const QString&) override {}
  QString openFileName(QWidget*, const QString&, const QString&, const QString&, const QString&) override {
    return {};
  }
  QString saveFileName(QWidget*, const QString&, const QString&, const QString&, const QString&) override {
    return {};
  }
  std::optional<QFont> chooseFont(QWidget*, const QFont&) override { return std::nullopt; }
  int exec(QDialog& d) override { return d.result(); }
  void beep() override {}
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: tav_snapshot PROGRAM_FOLDER OUT.png [WIDTH HEIGHT]\n");
    return 2;
  }
  QApplication app(argc, argv);
  std::string folder = argv[1];
  if (folder.back() != '/') folder += '/';
  ky::tav::MainWindow form(folder, std::make_unique<Silent>());
  form.resize(argc > 4 ? std::atoi(argv[3]) : 900, argc > 4 ? std::atoi(argv[4]) : 600);
  form.show();
  form.startUp();
  QTimer::singleShot(600, [&] {
    bool ok = form.grab().save(QString::fromLocal8Bit(argv[2]));
    if (argc > 5) {
      ky::tav::TCError dialog(form, argv[5], "Compiler-Modul");
      dialog.show();
      QApplication::processEvents();
      ok = ok && dialog.grab().save(QString::fromLocal8Bit(argv[2]) + ".error.png");
    }
    form.tools().closeAll();
    app.exit(ok ? 0 : 1);
  });
  return app.exec();
}
