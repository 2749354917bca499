// Developer tool, not a test: opens the PIC parameter dialog on a statement line, as the editor
// would, and saves a picture of it.
//   picparameter_snapshot PROGRAM_FOLDER "define device 16F877A, xt_osc" OUT.png
#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <cstdio>

#include "editor/interaction.h"
#include "editor/picparameter.h"

namespace {

struct Reporting : ky::tav::QtInteraction {
  bool error(QWidget*, const QString& text) override {
    std::fprintf(stderr, "error box: %s\n", text.toLocal8Bit().constData());
    return true;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: picparameter_snapshot PROGRAM_FOLDER LINE OUT.png\n");
    return 2;
  }
  QApplication app(argc, argv);
  std::string folder = argv[1];
  if (folder.back() != '/') folder += '/';
  Reporting interaction;
  ky::tav::TPicParameter dialog(folder, QString::fromLocal8Bit(argv[2]), interaction);
  dialog.show();
  QTimer::singleShot(500, [&] { app.exit(dialog.grab().save(QString::fromLocal8Bit(argv[3])) ? 0 : 1); });
  return app.exec();
}
