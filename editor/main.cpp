// Ky_Tav: the editor of the Ky suite. `Ky_Tav [FILE.bas | PROJECT.pcl]`
#include <QApplication>
#include <QFileInfo>

#include "common/paths.h"
#include "editor/tavunit1.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Ky_Tav");
  QApplication::setOrganizationName("ky");
  ky::tav::TForm1 form(ky::programFolder());
  const QStringList args = QApplication::arguments();
  for (int i = 1; i < args.size(); ++i)
    if (!args[i].startsWith('-')) {
      form.openOnStart(QFileInfo(args[i]).absoluteFilePath().toStdString());
      break;
    }
  form.show();
  return app.exec();
}
