// The two programs as the chain starts them: files beside the source, NAME.ERR on failure in
// the form the editor reads, and no stale error file after a success.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "assembler/pager.h"
#include "assembler/za_zuz16.h"
#include "common/errorfile.h"
#include "common/filesystem.h"
#include "common/paths.h"
#include "common/textfile.h"

namespace {

namespace fs = std::filesystem;

class ToolFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = fs::temp_directory_path() / ("za_files_" + std::to_string(::getpid()));
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }
  std::string path(const std::string& name) const { return (m_dir / name).string(); }
  fs::path m_dir;
};

TEST_F(ToolFiles, SuccessWritesObjectHexAndListingAndRemovesAnOldErrorFile) {
  ASSERT_TRUE(ky::writeLines(path("Prog.src"), {"          device    16F84", "          movlw     7"}));
  ASSERT_TRUE(ky::writeLines(path("Prog.ERR"), {"PROG.BAS (3): ERROR: left over"}));
  EXPECT_EQ(za::runAssembler(path("Prog"), ""), 0);
  EXPECT_TRUE(ky::fileExists(path("Prog.OBJ")));
  EXPECT_TRUE(ky::fileExists(path("Prog.HEX")));
  EXPECT_TRUE(ky::fileExists(path("Prog.LST")));
  EXPECT_FALSE(ky::fileExists(path("Prog.ERR")));
  auto hex = ky::readLines(path("Prog.HEX"));
  ASSERT_TRUE(hex);
  EXPECT_EQ(hex->front(), ":020000000730C7");
}

TEST_F(ToolFiles, ErrorsGoToTheErrorFileWithTheirLines) {
  ASSERT_TRUE(ky::writeLines(path("BAD.SRC"), {"          device    16F84", "          nop", "          jmp       0"}));
  EXPECT_EQ(za::runAssembler(path("bad.x.y"), ""), 1);
  auto lines = ky::readLines(path("BAD.ERR"));
  ASSERT_TRUE(lines);
  ASSERT_EQ(lines->size(), 1u);
  EXPECT_EQ((*lines)[0], "BAD.SRC (3): ERROR: unknown mnemonic 'jmp'");
  ky::ErrorReport r = ky::parseErrorLines(*lines);
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.line, 3);
  EXPECT_FALSE(ky::fileExists(path("BAD.OBJ")));
  // The listing shows the words of the good lines and the error under its line.
  auto lst = ky::readLines(path("BAD.LST"));
  ASSERT_TRUE(lst);
  auto at = [&](const std::string& text) { return std::find_if(lst->begin(), lst->end(), [&](const std::string& l) {
                                              return l.find(text) != std::string::npos; }); };
  ASSERT_NE(at("jmp"), lst->end());
  EXPECT_EQ(*(at("jmp") + 1), "***** ERROR: unknown mnemonic 'jmp'");
  EXPECT_EQ(at("          nop")->substr(0, 10), "0000 0000 ");
}

TEST_F(ToolFiles, ABankWarningIsPrintedAndListedAndTheProgramIsBuilt) {
  ASSERT_TRUE(ky::writeLines(path("W.SRC"), {"          device    18F452", "          movlb     2",
                                             "          movwf     255+1,1"}));
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(za::runAssembler(path("W"), ""), 0);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("W.SRC:3: warning: register 100h is not in bank 0: BSR must select bank 1"), std::string::npos)
      << err;
  EXPECT_TRUE(ky::fileExists(path("W.HEX")));
  auto lst = ky::readLines(path("W.LST"));
  ASSERT_TRUE(lst);
  auto at = std::find_if(lst->begin(), lst->end(), [](const std::string& l) { return l.find("255+1") != std::string::npos; });
  ASSERT_NE(at, lst->end());
  EXPECT_EQ(*(at + 1), "***** WARNING: register 100h is not in bank 0: BSR must select bank 1");
}

// A compiled program's error points at its BASIC line (the file as spelt on disk), the source
// line in brackets; a hand-written source keeps its own line.
TEST_F(ToolFiles, ErrorsOfACompiledProgramPointAtTheBasicLine) {
  ASSERT_TRUE(ky::writeLines(path("prog.bas"), {"REM the program"}));
  ASSERT_TRUE(ky::writeLines(path("PROG.SRC"), {";source file:   " + path("PROG.BAS"),
                                                "          device    16F84", ";\xF8 not a mark",
                                                ";\xF8~\xF8"
                                                "00004  ASM",
                                                "          nop", "          frob      1",
                                                ";\xF8~\xF8"
                                                "00006  END"}));
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(za::runAssembler(path("PROG"), ""), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            path("prog.bas") + ":4: error: unknown mnemonic 'frob' (" + path("PROG.SRC") + ":6)\n");
  ASSERT_TRUE(ky::writeLines(path("HAND.SRC"), {"          device    16F84", "          frob      1"}));
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(za::runAssembler(path("HAND"), ""), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            path("HAND.SRC") + ":2: error: unknown mnemonic 'frob'\n");
}

TEST_F(ToolFiles, MissingSourceIsReported) {
  EXPECT_EQ(za::runAssembler(path("NONE"), ""), 1);
  EXPECT_EQ(za::runPager(path("NONE"), ""), 1);
  auto lines = ky::readLines(path("NONE.ERR"));
  ASSERT_TRUE(lines);
  EXPECT_TRUE(ky::parseErrorLines(*lines).failed);
}

TEST_F(ToolFiles, PagerRewritesTheSourceOnlyWhenNeeded) {
  std::vector<std::string> single = {"          device    16F84", "          call      0"};
  ASSERT_TRUE(ky::writeLines(path("ONE.SRC"), single));
  EXPECT_EQ(za::runPager(path("ONE"), ""), 0);
  EXPECT_EQ(*ky::readLines(path("ONE.SRC")), single);

  ASSERT_TRUE(ky::writeLines(path("TWO.SRC"), {"          device    16F877A", "          call      800h"}));
  EXPECT_EQ(za::runPager(path("TWO"), ""), 0);
  auto paged = ky::readLines(path("TWO.SRC"));
  ASSERT_TRUE(paged);
  EXPECT_EQ(paged->size(), 6u);
  EXPECT_FALSE(ky::fileExists(path("TWO.ERR")));
}

TEST_F(ToolFiles, DeviceSizesComeFromTheDeviceFile) {
  // A device the fallback table does not know, given 4096 words in two pages of 2048.
  ASSERT_TRUE(ky::writeLines(path("Ky_DOD16.PIC"), {":16F999", "ROM 4096", "PAGE 2048", ":"}));
  ASSERT_TRUE(ky::writeLines(path("BIG.SRC"), {"          device    16F999", "          org       0FFFh",
                                               "          nop", "          nop"}));
  EXPECT_EQ(za::runAssembler(path("BIG"), m_dir.string() + "/"), 1);
  auto lines = ky::readLines(path("BIG.ERR"));
  ASSERT_TRUE(lines);
  EXPECT_EQ(ky::parseErrorLines(*lines).line, 4);
}

}  // namespace

// On files in memory both programs must write exactly what they write on disk (the .cod file
// carries the time of the run, so only its presence is compared).
TEST_F(ToolFiles, InMemoryTheProgramsWriteWhatTheyWriteOnDisk) {
  const std::vector<std::string> outputs = {"P.SRC", "P.ERR", "P.LST", "P.HEX", "P.OBJ", "P.cod"};
  const std::string folder = m_dir.string() + "/";
  for (const char* program : {"paging.src", "frame.src", "baseline_core.src", "adc_16f877a.src"}) {
    auto source = ky::readBytes(std::string(KY_SIM_PROGRAMS) + "/" + program);
    ASSERT_TRUE(source) << program;
    ky::MemoryFiles memory;
    ASSERT_TRUE(memory.load("data/Ky_DOD16.PIC", KY_DATA_DIR "/Ky_DOD16.PIC"));
    memory.writeBytes("P.SRC", *source);
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    fs::copy_file(KY_DATA_DIR "/Ky_DOD16.PIC", path("Ky_DOD16.PIC"));
    ASSERT_TRUE(ky::diskFiles().writeBytes(path("P.SRC"), *source));

    EXPECT_EQ(za::runPager("P", "data/", memory), za::runPager(path("P"), folder)) << program;
    EXPECT_EQ(za::runAssembler("P", "data/", memory), za::runAssembler(path("P"), folder)) << program;
    for (const auto& name : outputs) {
      auto onDisk = ky::readBytes(path(name));
      auto inMemory = memory.readBytes(name);
      ASSERT_EQ(onDisk.has_value(), inMemory.has_value()) << program << " " << name;
      if (onDisk && name != "P.cod") {
        EXPECT_EQ(*inMemory, *onDisk) << program << " " << name;
      }
    }
  }
}
