// The Zu_Dadu window offscreen, driven through its object names against the loader model.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <filesystem>
#include <fstream>

#include "common/cli.h"
#include "dadoform.h"
#include "fake_loader.h"

namespace {

// KY_SOURCE_DIR is pasted as a string literal in front; the message table and the request's data
// directory both come from here.
const std::string kData = KY_SOURCE_DIR "/data/";

struct Window {
  std::string dir;
  std::unique_ptr<DaduForm> form;
  Window(const std::string& port) {
    char name[] = "/tmp/zudadu_form_XXXXXX";
    dir = mkdtemp(name);
    // one word at 0200h (byte address 0400h, low byte first): 2805h
    std::ofstream(dir + "/prog.HEX") << ":020400000528CD\n:00000001FF\n";
    std::ofstream(dir + "/prog.SRC") << "          DEVICE    16F877A\r\n";
    ky::MessageTable english;
    english.load(kData + ky::host::kDaduMessagesEnglish);
    // The request names the shared base dir/prog rather than either file, next to the port of the
    // loader model.
    ky::host::JobRequest request{dir + "/prog", port, "", kData, {}};
    // Three seconds to find the loader: the Cancel test waits only 2000 ms for finished, so a pass
    // there comes from Cancel and not from this limit.
    request.options.connectWithin = std::chrono::milliseconds(3000);
    form = std::make_unique<DaduForm>(request, english, false);
  }
  ~Window() {
    // The form goes first, while its files still exist; left to member destruction it would
    // outlive the remove_all.
    form.reset();
    std::filesystem::remove_all(dir);
  }
  template <class T>
  T* child(const char* name) {
    return form->findChild<T*>(name);
  }
  QString messages() { return child<QPlainTextEdit>("messages")->toPlainText(); }
};

TEST(DaduForm, StartLoadsTheProgramAndShowsItsProgress) {
  kytest::FakeLoader chip(8192, false);
  Window w(chip.path);
  EXPECT_EQ(w.form->windowTitle(), "Zu_Dadu");
  QSignalSpy finished(w.form.get(), &DaduForm::finished);
  w.child<QPushButton>("startButton")->click();
  ASSERT_TRUE(finished.wait(10000));
  EXPECT_EQ(finished.at(0).at(0).toInt(), 0) << w.messages().toStdString();
  // The model latches 14-bit words and commits a group of four on its fourth, so 2805h at 0200h
  // also shows that word 0203h was written.
  EXPECT_EQ(chip.snapshot()[0x200], 0x2805);
  auto* bar = w.child<QProgressBar>("progressBar");
  EXPECT_EQ(bar->value(), bar->maximum());
  EXPECT_EQ(bar->maximum(), 4);
  EXPECT_TRUE(w.messages().contains("Written and verified"));
  EXPECT_TRUE(w.child<QPushButton>("startButton")->isEnabled());
}

TEST(DaduForm, CancelWhileWaitingLeavesTheChipInTheLoader) {
  kytest::LoaderFaults faults;
  faults.silent = true;
  kytest::FakeLoader chip(8192, false, faults);
  Window w(chip.path);
  QSignalSpy finished(w.form.get(), &DaduForm::finished);
  w.child<QPushButton>("startButton")->click();
  EXPECT_TRUE(w.child<QPushButton>("cancelButton")->isEnabled());
  w.child<QPushButton>("cancelButton")->click();
  ASSERT_TRUE(finished.wait(2000)) << "the wait for the loader ends at Cancel";
  EXPECT_EQ(finished.at(0).at(0).toInt(), ky::host::kExitFault);
  EXPECT_TRUE(w.messages().contains("Cancelled")) << w.messages().toStdString();
  // The model sets this flag even when silent, so false here means the host never sent 'Q'.
  EXPECT_FALSE(chip.quitSeen());
}

}  // namespace

int main(int argc, char** argv) {
  // Set before QApplication is built, since the platform is chosen at construction.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  ky::preparePrivateRuntimeDir();
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
