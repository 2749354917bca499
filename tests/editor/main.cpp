// The editor's tests need one QApplication for the forms (offscreen platform under CTest).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocale>

#include "common/cli.h"
#ifdef QT_WIDGETS_LIB
#include <QApplication>
using App = QApplication;
#else
using App = QCoreApplication;
#endif

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ky::preparePrivateRuntimeDir();
  App app(argc, argv);
  // The tests read the German texts unless they pick a language, whatever the machine's locale.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
