// The window tests need one QApplication for the whole run, on a platform without a screen.
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/cli.h"

#ifdef KY_TEST_WINDOW
#include <QApplication>
#endif

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
#ifdef KY_TEST_WINDOW
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ky::preparePrivateRuntimeDir();
  QApplication app(argc, argv);
#endif
  return RUN_ALL_TESTS();
}
