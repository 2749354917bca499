// Ky_BAS with the real compiler, pager and assembler of the program folder, on a source in a
// folder whose name has a blank: the files the programmer loads, and the error line on failure.
#include <gtest/gtest.h>

#include <filesystem>

#include "chaindriver/driver.h"
#include "common/errorfile.h"
#include "common/paths.h"
#include "common/textfile.h"
#include "programmer/devicetable.h"
#include "programmer/memimage.h"
#include "programmer/objfile.h"
#include "toolfolder.h"

#ifdef KY_TEST_WINDOW
#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>

#include "chaindriver/tky_bas.h"
#endif

namespace {

namespace fs = std::filesystem;
using kytest::Outcome;
using kytest::ToolFolder;

// The source lines of a fixture program with its DEFINE DEVICE line naming `device`.
std::vector<std::string> programFor(const std::string& fixture, const std::string& device) {
  auto lines = ky::readLines(std::string(KY_CHAIN_PROGRAMS) + "/" + fixture);
  EXPECT_TRUE(lines) << fixture;
  if (!lines) return {};
  for (std::string& l : *lines)
    if (ky::upper(l).rfind("DEFINE DEVICE", 0) == 0) l = "DEFINE DEVICE = " + device;
  return *lines;
}

// A line no compiler accepts, put in after line `after`; returns its line number.
int breakProgram(std::vector<std::string>& lines, size_t after) {
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(after), "LET CNT = = 2");
  return static_cast<int>(after) + 1;
}

class RealChain : public ::testing::Test {
 protected:
  void writeSource(const std::string& name, const std::vector<std::string>& lines) {
    ASSERT_TRUE(ky::writeLines(m_folder.sourceFolder() + name + ".bas", lines));
  }
  std::string file(const std::string& name) const { return m_folder.sourceFolder() + name; }
  Outcome runConsole(const std::string& name) {
    return kytest::runProgram(KY_BAS_PATH, {"--console", name}, m_folder.sourceFolder(), kytest::kNoDisplay);
  }
  // The device number the programmer reads from the object file's trailer.
  static int objectDevice(const std::string& path) {
    auto image = std::make_unique<ky::MemoryImage>();
    return ky::Lese_obj(path, *image) ? image->device : ky::kNoDevice;
  }

  ToolFolder m_folder{"my work"};
};

class RealChainDevices : public RealChain, public ::testing::WithParamInterface<const char*> {};

TEST_P(RealChainDevices, BuildsObjectAndHexWithTheDeviceInTheTrailer) {
  const std::string device = GetParam();
  writeSource("count up", programFor("count.bas", device));
  Outcome r = runConsole("count up");
  EXPECT_EQ(r.exitCode, ky::kExitBuilt) << r.err;
  EXPECT_TRUE(ky::fileExists(file("count up.HEX")));
  ASSERT_TRUE(ky::fileExists(file("count up.OBJ")));
  int expected = ky::deviceNumberByName(device);
  ASSERT_NE(expected, ky::kNoDevice) << device;
  EXPECT_EQ(objectDevice(file("count up.OBJ")), expected);
  // The last line names the HEX file and its size.
  ASSERT_FALSE(r.out.empty());
  std::string last = r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1);
  EXPECT_EQ(last.rfind(file("count up.HEX") + ": ", 0), 0u) << r.out;
  EXPECT_NE(last.find(" words\n"), std::string::npos) << last;
  EXPECT_EQ(r.out.find("/E 2"), std::string::npos) << r.out;
}

// A 14-bit part, a paged 14-bit part (the pager rewrites the text) and a 12-bit flash part, whose
// trailers are laid out differently.
INSTANTIATE_TEST_SUITE_P(Devices, RealChainDevices, ::testing::Values("16F84", "16F877A", "12F508"));

TEST_F(RealChain, TheShippedExampleBuilds) {
  auto lines = ky::readLines(KY_EXAMPLE_BLINK);
  ASSERT_TRUE(lines);
  writeSource("blink", *lines);
  Outcome r = runConsole("blink.bas");
  EXPECT_EQ(r.exitCode, ky::kExitBuilt) << r.err;
  EXPECT_TRUE(ky::fileExists(file("blink.HEX")));
  EXPECT_EQ(objectDevice(file("blink.OBJ")), ky::deviceNumberByName("16F84"));
}

TEST_F(RealChain, ACompilerErrorNamesTheLineAndLeavesNoObjectFile) {
  auto lines = programFor("count.bas", "16F84");
  int bad = breakProgram(lines, 6);
  writeSource("count up", lines);
  Outcome r = runConsole("count up");
  EXPECT_EQ(r.exitCode, ky::kExitFailed);
  auto err = ky::readLines(file("count up.ERR"));
  ASSERT_TRUE(err);
  ky::ErrorReport report = ky::parseErrorLines(*err);
  EXPECT_TRUE(report.failed);
  EXPECT_EQ(report.line, bad) << report.text;
  EXPECT_NE(r.err.find(file("count up.bas") + ":" + std::to_string(bad) + ": error: "), std::string::npos) << r.err;
  EXPECT_FALSE(ky::fileExists(file("count up.OBJ")));
  EXPECT_FALSE(ky::fileExists(file("count up.HEX")));
}

#ifdef KY_TEST_WINDOW
// The window on the offscreen platform, run until its chain is done.
std::unique_ptr<TKy_BAS> runWindow(const std::string& name) {
  auto form = std::make_unique<TKy_BAS>(ky::folderOf(KY_BAS_PATH), ky::DriverOptions{false, name, true, {}});
  form->show();
  QElapsedTimer clock;
  clock.start();
  while (!form->chainDone() && clock.elapsed() < 20000) QApplication::processEvents();
  QApplication::processEvents();
  return form;
}

TEST_F(RealChain, TheWindowClosesAfterABuildAndShowsTheErrorLineAfterAFailure) {
  kytest::CurrentFolder cwd(m_folder.sourceFolder());
  writeSource("count up", programFor("count.bas", "16F84"));
  auto built = runWindow("count up");
  EXPECT_EQ(built->exitCode(), ky::kExitBuilt);
  EXPECT_FALSE(built->isVisible());
  EXPECT_TRUE(ky::fileExists(file("count up.OBJ")));

  auto lines = programFor("count.bas", "16F84");
  int bad = breakProgram(lines, 4);
  writeSource("count down", lines);
  auto failed = runWindow("count down");
  EXPECT_EQ(failed->exitCode(), ky::kExitFailed);
  EXPECT_TRUE(failed->isVisible());
  auto* errorFeld = failed->findChild<QPlainTextEdit*>("ErrorFeld");
  ASSERT_NE(errorFeld, nullptr);
  std::string shown = errorFeld->toPlainText().toStdString();
  EXPECT_NE(shown.find("(" + std::to_string(bad) + "): ERROR:"), std::string::npos) << shown;
  failed->close();
}
#endif

}  // namespace
