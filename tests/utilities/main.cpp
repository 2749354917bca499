// The utilities' tests; the window tests need one QApplication (offscreen unless told otherwise).
#include <gtest/gtest.h>

#ifdef KY_WITH_FORMS
#include <QApplication>

#include "common/cli.h"
#endif

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
#ifdef KY_WITH_FORMS
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ky::preparePrivateRuntimeDir();
  QApplication app(argc, argv);
#endif
  return RUN_ALL_TESTS();
}
