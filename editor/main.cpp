// Ky_Tav: the editor of the Ky suite.
#include <QApplication>

#include "common/paths.h"
#include "editor/tavunit1.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Ky_Tav");
  ky::tav::TForm1 form(ky::programFolder());
  form.show();
  return app.exec();
}
